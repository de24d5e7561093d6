#include "platform/host/files/write_back.h"

#include <errno.h>
#include <fcntl.h>

#include "platform/host/background_sync.h"
#include "platform/host/errno_map.h"
#include "platform/host/files/file_errors.h"
#include "platform/host/posix_calls.h"
#include "platform/host/process.h"
#include "platform/host/terminal/console_transcript.h"
#include "platform/host/write_all.h"

namespace {

using host::posix;
using host::retried;
using host::files::OpenFile;

constexpr off_t write_back_step = 1024 * 1024;

dos::ErrorCode start_write_back(OpenFile& file, uint32_t count, bool& short_write)
{
    file.written += count;
    if (file.written - file.written_back < write_back_step)
        return 0;
    if (retried(posix.sync_file_range,
                file.fd,
                file.written_back,
                file.written - file.written_back,
                static_cast<unsigned>(SYNC_FILE_RANGE_WRITE)) != 0) {
        short_write = host::files::is_full_disk(errno);
        return short_write ? 0 : host::files::writing_error(errno);
    }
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
    file.buffer_pos = 0;
    if (count == 0)
        return 0;
    host::flush_console_log();
    if (host::write_all(file.fd, buffer_of(file), count))
        return start_write_back(file, count, short_write);
    if (is_full_disk(errno)) {
        short_write = true;
        return 0;
    }
    return host::error_from_errno(errno, host::FileStep::writing);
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
