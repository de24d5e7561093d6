/*
 * Keeps the open files in a fixed table, where a handle is the slot's index plus
 * first_file_handle. new_handle claims the first slot not in use and file_of finds it again until
 * in_use is cleared, after which the number can be given out anew. Bytes waiting in a written
 * file's buffer leave through write_waiting_bytes.
 */
#include "platform/windows/open_files.h"

#include "platform/failure_codes.h"
#include "platform/windows/error_map.h"
#include "platform/windows/win32_calls.h"

namespace {

// The normal run holds two files at once, the check one more.
constexpr uint16_t most_open_files = 4;
constexpr dos::Handle first_file_handle = dos::last_standard_handle + 1;

win::OpenFile open_files[most_open_files];

}

namespace win {

OpenFile* file_of(dos::Handle handle)
{
    if (handle < first_file_handle || handle >= first_file_handle + most_open_files)
        return nullptr;
    OpenFile& file = open_files[handle - first_file_handle];
    return file.in_use ? &file : nullptr;
}

dos::ErrorCode new_handle(HANDLE opened, bool writing, dos::Handle& handle)
{
    for (uint16_t index = 0; index < most_open_files; ++index) {
        OpenFile& file = open_files[index];
        if (file.in_use)
            continue;
        file.handle = opened;
        file.in_use = true;
        file.writing = writing;
        file.buffer_pos = 0;
        file.buffer_end = 0;
        handle = static_cast<dos::Handle>(first_file_handle + index);
        return 0;
    }
    // Without a handle the caller could not close the file later.
    win32.close_handle(opened);
    return dos::too_many_open_files;
}

dos::ErrorCode write_waiting_bytes(OpenFile& file)
{
    const uint32_t waiting = file.buffer_pos;
    // Reset before writing, so after a failure the unsent rest is dropped and a later call does
    // not write it again.
    file.buffer_pos = 0;
    uint32_t done = 0;
    while (done < waiting) {
        DWORD written = 0;
        if (!win32.write_file(file.handle, file.buffer + done, waiting - done, &written, nullptr))
            return last_dos_error();
        // A write that succeeds with zero bytes would otherwise repeat forever.
        if (written == 0)
            return disk_full;
        done += written;
    }
    return 0;
}

void write_out_open_files()
{
    for (OpenFile& file : open_files) {
        if (file.in_use && file.writing)
            write_waiting_bytes(file);
    }
}

}
