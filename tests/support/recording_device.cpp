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

uint16_t close_nothing(TextFile&)
{
    return 0;
}

uint16_t open_as_disk(TextFile& file)
{
    file.transfer_fn = record_transfer;
    file.flush_fn = nullptr;
    file.close_fn = close_nothing;
    return 0;
}

uint16_t open_as_character_device(TextFile& file)
{
    file.transfer_fn = record_transfer;
    file.flush_fn = record_transfer;
    file.close_fn = close_nothing;
    return 0;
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
    file.open_fn = kind == DeviceKind::disk ? open_as_disk : open_as_character_device;
}
