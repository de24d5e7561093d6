/*
 * Keeps open files in a fixed table indexed by handle, each slot paired with two static buffers.
 * new_handle claims a slot and points it at its first buffer, file_of turns a handle back into its
 * slot, and switch_buffers moves the filling to the other buffer.
 */
#include "platform/host/files/open_files.h"

#include "platform/host/lent_bytes.h"
#include "platform/host/posix_calls.h"

namespace {

using host::files::handle_count;
using host::files::host_buffer_size;
using host::files::OpenFile;

constexpr dos::Handle first_file_handle = dos::last_standard_handle + 1;

OpenFile open_files[handle_count];
constexpr uint8_t buffers_per_file = 2;

uint8_t host_buffers[handle_count][buffers_per_file][host_buffer_size];

}

namespace host::files {

OpenFile* file_of(dos::Handle handle)
{
    // The range is tested first, so the table is not indexed out of bounds.
    if (handle < first_file_handle || handle >= handle_count || !open_files[handle].in_use)
        return nullptr;
    return &open_files[handle];
}

dos::ErrorCode new_handle(int fd, bool writing, dos::Handle& handle)
{
    for (dos::Handle h = first_file_handle; h < handle_count; ++h) {
        if (!open_files[h].in_use) {
            // The whole record is replaced, so no position or writer outcome of the slot's
            // previous file carries over.
            open_files[h] = OpenFile{.fd = fd,
                                     .in_use = true,
                                     .writing = writing,
                                     .read_from = false,
                                     .read_to = 0,
                                     .released_to = 0,
                                     .buffer_pos = 0,
                                     .buffer_end = 0,
                                     .written = 0,
                                     .sent_to_disk = 0,
                                     .filling = 0,
                                     .filling_buffer = host_buffers[h][0],
                                     .writer_code = 0,
                                     .writer_short = false};
            // The length covers both buffers of the slot, 2 * 256 KiB, not just the first.
            host::lend_begins(host_buffers[h][0], sizeof host_buffers[h]);
            handle = h;
            return 0;
        }
    }
    posix.close(fd);
    return dos::too_many_open_files;
}

uint8_t* buffer_of(const OpenFile& file)
{
    return file.filling_buffer;
}

void switch_buffers(OpenFile& file)
{
    file.filling = static_cast<uint8_t>((file.filling + 1) % buffers_per_file);
    // The slot number comes from the record's address, so file must be an element of open_files,
    // not a copy.
    file.filling_buffer = host_buffers[&file - open_files][file.filling];
}

}
