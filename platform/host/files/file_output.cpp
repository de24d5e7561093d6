/*
 * Moves a file's waiting bytes to its descriptor, directly or through the writer thread, and
 * starts them towards the disk as they add up. pass_on and write_waiting_bytes both wait for the
 * buffer before, through take_waiting, so the bytes go out in order. Callers must look at
 * short_write as well as the code, since a full disk gives code 0.
 */
#include "platform/host/files/file_output.h"

#include <errno.h>
#include <fcntl.h>

#include "platform/host/data_sync_thread.h"
#include "platform/host/files/file_errors.h"
#include "platform/host/files/writer_thread.h"
#include "platform/host/posix_calls.h"
#include "platform/host/process.h"
#include "platform/host/terminal/console_log.h"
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

constexpr off_t disk_write_step = 1024 * 1024;

dos::ErrorCode start_disk_writes(OpenFile& file, uint32_t count, bool& short_write)
{
    file.written += count;
    // Two writes of 600 KiB show the step: after the first, 600 KiB are unsent and nothing
    // happens; after the second, all 1200 KiB are sent, not just 1024.
    if (file.written - file.sent_to_disk < disk_write_step)
        return 0;
    // This only starts the writing and does not make the data durable; the data sync asked for
    // below does that in the background.
    if (retried(posix.sync_file_range,
                file.fd,
                file.sent_to_disk,
                file.written - file.sent_to_disk,
                static_cast<unsigned>(SYNC_FILE_RANGE_WRITE)) != 0)
        return short_or_failed(errno, short_write);
    file.sent_to_disk = file.written;
    host::ask_for_data_sync(file.fd);
    return 0;
}

// The bytes waiting in the buffer, taken from it once the buffer before them is out, and the log
// written up to them. None when that buffer failed: nothing is written after a write that failed.
uint32_t take_waiting(OpenFile& file, dos::ErrorCode& code, bool& short_write)
{
    code = host::files::wait_for_writer(file, short_write);
    const uint32_t count = file.buffer_pos;
    // Reset even when the buffer before failed, which drops the waiting bytes, so that a later
    // call does not write them after a gap. On success they still lie in the buffer for the caller
    // to write.
    file.buffer_pos = 0;
    if (code != 0 || short_write || count == 0)
        return 0;
    host::write_console_log();
    return count;
}

}

namespace host::files {

dos::ErrorCode write_out(OpenFile& file, const uint8_t* bytes, uint32_t count, bool& short_write)
{
    if (!host::write_all(file.fd, bytes, count))
        return short_or_failed(errno, short_write);
    return start_disk_writes(file, count, short_write);
}

dos::ErrorCode write_waiting_bytes(OpenFile& file, bool& short_write)
{
    dos::ErrorCode code = 0;
    const uint32_t count = take_waiting(file, code, short_write);
    return count == 0 ? code : write_out(file, buffer_of(file), count, short_write);
}

dos::ErrorCode pass_on(OpenFile& file, bool& short_write)
{
    dos::ErrorCode code = 0;
    const uint32_t count = take_waiting(file, code, short_write);
    if (count == 0)
        return code;
    const uint8_t* bytes = buffer_of(file);
    // When the writer does not take the bytes they are written here, and the same buffer, now
    // empty, goes on being filled.
    if (!give_to_writer(file, bytes, count))
        return write_out(file, bytes, count, short_write);
    // The writer may still be reading the buffer it was given, so filling goes on in the other
    // one.
    switch_buffers(file);
    return 0;
}

}

namespace host {

void write_out_open_files()
{
    // Each file's outcome is dropped, so a failure on one does not keep the next from being
    // written.
    for (dos::Handle handle = 0; handle < files::handle_count; ++handle) {
        files::OpenFile* file = files::file_of(handle);
        if (file != nullptr && file->writing) {
            bool short_write = false;
            files::write_waiting_bytes(*file, short_write);
        }
    }
}

}
