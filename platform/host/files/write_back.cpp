/*
 * Writes a file's buffer to its descriptor and, once 1 MiB or more has gathered since the last
 * time, starts the disk on that range and asks for a background sync. A full disk comes back as
 * code 0 with short_write set, any other failure as an error code, so a caller has to look at
 * both.
 */
#include "platform/host/files/write_back.h"

#include <errno.h>
#include <fcntl.h>

#include "platform/host/background_sync.h"
#include "platform/host/files/file_errors.h"
#include "platform/host/posix_calls.h"
#include "platform/host/process.h"
#include "platform/host/terminal/console_transcript.h"
#include "platform/host/write_all.h"

namespace {

using host::posix;
using host::retried;
using host::files::OpenFile;

// A full disk is reported as the short write it is; any other failure as a failed write.
dos::ErrorCode short_or_failed(int error, bool& short_write)
{
    short_write = host::files::is_full_disk(error);
    return short_write ? 0 : host::files::writing_error(error);
}

constexpr off_t write_back_step = 1024 * 1024;

dos::ErrorCode start_write_back(OpenFile& file, uint32_t count, bool& short_write)
{
    file.written += count;
    // With written_back at 0, a total of 1,048,575 bytes returns here; 1,048,576 starts the disk
    // on the whole range.
    if (file.written - file.written_back < write_back_step)
        return 0;
    if (retried(posix.sync_file_range,
                file.fd,
                file.written_back,
                file.written - file.written_back,
                static_cast<unsigned>(SYNC_FILE_RANGE_WRITE)) != 0)
        return short_or_failed(errno, short_write);
    // Moved on only after success: a failed start leaves the range to be tried again with the next
    // flush.
    file.written_back = file.written;
    host::sync_in_background(file.fd);
    return 0;
}

}

namespace host::files {

dos::ErrorCode flush(OpenFile& file, bool& short_write)
{
    short_write = false;
    const uint32_t count = file.buffer_pos;
    // Emptied before the write, so bytes whose write failed are not sent a second time by a later
    // flush.
    file.buffer_pos = 0;
    if (count == 0)
        return 0;
    host::flush_console_log();
    if (!host::write_all(file.fd, buffer_of(file), count))
        return short_or_failed(errno, short_write);
    return start_write_back(file, count, short_write);
}

}

namespace host {

void flush_open_files()
{
    for (dos::Handle handle = 0; handle < files::handle_count; ++handle) {
        files::OpenFile* file = files::file_of(handle);
        if (file != nullptr && file->writing) {
            bool short_write = false;
            files::flush(*file, short_write);
        }
    }
}

}
