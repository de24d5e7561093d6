#include "platform/dos_services.h"
#include "textfile/io_error.h"
#include "textfile/text_file.h"

namespace {

uint16_t disk_read(TextFile& file)
{
    uint16_t done = 0;
    uint16_t code = dos::read_file(file.handle, file.buffer, file.buffer_size, file.buffer_in_use, done);
    file.buffer_pos = 0;
    file.buffer_end = code == 0 ? done : 0;
    return code;
}

// The buffer is empty whatever the outcome: a failed load is lost, never written twice. The call
// hands over what the count of lent room has not taken yet. The next bytes go into the room the
// platform lends, where it takes them without a copy, or else into the file's own buffer.
uint16_t write_out(TextFile& file, uint16_t& count, uint16_t& done)
{
    const auto handed = static_cast<uint16_t>(*file.room_taken - file.room_base);
    count = static_cast<uint16_t>(file.buffer_pos - handed);
    file.buffer_pos = 0;
    done = 0;
    dos::LentRoom room{};
    const uint16_t code = dos::write_file(file.handle, file.buffer_in_use + handed, count, done, room);
    file.use_room(room.start, room.size, room.taken);
    return code;
}

uint16_t disk_write(TextFile& file)
{
    uint16_t count;
    uint16_t done;
    uint16_t code = write_out(file, count, done);
    if (code != 0)
        return code;
    return done < count ? disk_full : 0;
}

uint16_t device_write(TextFile& file)
{
    uint16_t count;
    uint16_t done;
    return write_out(file, count, done);
}

uint16_t disk_close(TextFile& file)
{
    if (file.handle <= dos::last_standard_handle)
        return 0;
    return dos::close_file(file.handle);
}

}

uint16_t disk_open(TextFile& file)
{
    file.handle = 0;
    if (file.name_too_long)
        return dos::path_not_found;
    dos::Handle handle = 0;
    if (file.state == TextFileState::input) {
        if (file.name[0] != 0) {
            uint16_t code = dos::open_file(file.name, dos::Access::read_only, handle);
            if (code != 0)
                return code;
            file.handle = handle;
        }
        file.transfer_fn = disk_read;
        file.flush_fn = nullptr;
    } else {
        file.handle = 1;
        if (file.name[0] != 0) {
            uint16_t code = dos::create_file(file.name, handle);
            if (code != 0)
                return code;
            file.handle = handle;
        }
        uint16_t information = 0;
        if (dos::device_information(file.handle, information) == 0 && (information & dos::device_is_character) != 0) {
            file.transfer_fn = device_write;
            file.flush_fn = device_write;
        } else {
            file.transfer_fn = disk_write;
            file.flush_fn = nullptr;
        }
        file.state = TextFileState::output;
    }
    file.close_fn = disk_close;
    return 0;
}
