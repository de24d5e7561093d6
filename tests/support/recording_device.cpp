#include "support/recording_device.h"

namespace {

// The handle of a bound file is the index of its binding here.
struct Binding {
    const TextFile* file;
    DeviceRecord* record;
};

std::vector<Binding> bindings;

uint16_t record_transfer(TextFile& file)
{
    DeviceRecord& record = *bindings[file.handle].record;
    record.transfers.emplace_back(reinterpret_cast<const char*>(file.buffer_in_use), file.buffer_pos);
    file.buffer_pos = 0;
    return record.transfer_result;
}

// Records the transfer, then lends the room after the bytes taken so far as a platform lends it:
// the whole blocks put there are taken by the count, and once too little is left, none is lent.
uint16_t lending_transfer(TextFile& file)
{
    DeviceRecord& record = *bindings[file.handle].record;
    if (file.buffer_in_use == record.lent_room.data() + record.lent_used)
        record.lent_used += file.buffer_pos;
    const uint16_t result = record_transfer(file);
    record.lent_taken = static_cast<uint32_t>(record.lent_used);
    const size_t left = record.lent_room.size() - record.lent_used;
    if (result == 0 && left >= dos::lent_room_size)
        file.use_room(record.lent_room.data() + record.lent_used, static_cast<uint16_t>(left), &record.lent_taken);
    else
        file.use_room(nullptr, 0, nullptr);
    return result;
}

// The device's operations for a kind: a close that does nothing, and a flush for a character
// device alone.
uint16_t install(TextFile& file, DeviceOperation transfer, DeviceOperation flush)
{
    file.transfer_fn = transfer;
    file.flush_fn = flush;
    file.close_fn = device_does_nothing;
    return 0;
}

uint16_t open_as_disk(TextFile& file)
{
    return install(file, record_transfer, nullptr);
}

uint16_t open_as_lending_disk(TextFile& file)
{
    return install(file, lending_transfer, nullptr);
}

uint16_t open_as_character_device(TextFile& file)
{
    return install(file, record_transfer, record_transfer);
}

}

std::string DeviceRecord::written() const
{
    std::string bytes;
    for (const std::string& transfer : transfers)
        bytes += transfer;
    return bytes;
}

void bind_recorder(TextFile& file, DeviceRecord& record, DeviceKind kind)
{
    uint16_t handle = 0;
    while (handle < bindings.size() && bindings[handle].file != &file)
        ++handle;
    if (handle == bindings.size())
        bindings.push_back(Binding{.file = &file, .record = &record});
    else
        bindings[handle].record = &record;
    file.assign(literal_view("recorder"));
    file.handle = handle;
    file.open_fn = kind == DeviceKind::disk           ? open_as_disk
                   : kind == DeviceKind::lending_disk ? open_as_lending_disk
                                                      : open_as_character_device;
}
