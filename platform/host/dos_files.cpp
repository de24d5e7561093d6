// DOS's file services over POSIX, one function each. The replacement of a file is one protocol
// (files/replacement.cpp) that each service calls by name where DOS's call is one step of it; the
// open files and their buffers are in files/open_files.cpp, writing out in files/file_output.cpp.
//
// Parts, in order: creating and opening a file; closing it; reading and writing; erasing; the
// device information of a handle; renaming.
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_services.h"
#include "platform/failure_codes.h"
#include "platform/host/data_sync_thread.h"
#include "platform/host/files/file_errors.h"
#include "platform/host/files/file_output.h"
#include "platform/host/files/open_files.h"
#include "platform/host/files/read_cache_release.h"
#include "platform/host/files/replacement.h"
#include "platform/host/host_signals.h"
#include "platform/host/lent_bytes.h"
#include "platform/host/posix_calls.h"
#include "platform/host/terminal/console_log.h"

namespace {

using host::close_failed;
using host::posix;
using host::retried;
using host::files::file_of;
using host::files::new_handle;
using host::files::other_error;
using host::files::reading_error;
using host::files::write_waiting_bytes;
using host::files::writing_error;

}

namespace dos {

// Every file the program creates is the temporary file of a replacement, made as its protocol
// makes one: a private file in the folder held that nobody else can open, after this run's turn
// at the file it replaces.
ErrorCode create_file(const char* name, Handle& handle)
{
    host::at_dos_call();
    int fd = -1;
    const ErrorCode code = host::files::make_temporary_file(name, fd);
    return code != 0 ? code : new_handle(fd, true, handle);
}

// Every file the program reads is opened as the replacement's protocol opens the file it replaces.
ErrorCode open_file(const char* name, Access, Handle& handle)
{
    host::at_dos_call();
    int fd = -1;
    const ErrorCode code = host::files::open_to_read(name, fd);
    return code != 0 ? code : new_handle(fd, false, handle);
}

ErrorCode close_file(Handle handle)
{
    host::at_dos_call();
    host::files::OpenFile* file = file_of(handle);
    if (file == nullptr)
        return invalid_handle;
    file->in_use = false;
    if (!file->writing) {
        host::lend_ends(host::files::buffer_of(*file), host::files::host_buffer_size);
        host::files::wait_for_cache_release(file->fd);
    }
    host::write_console_log();
    ErrorCode code = 0;
    const bool kept = host::files::keeps_descriptor(file->fd);
    if (!file->writing) {
        // Its status after the last read is what the file that replaces it gets; a file closed
        // unread, as the existence test closes it, keeps the status its opening noted.
        code = host::files::read_file_closing(file->fd, file->read_from);
    } else {
        bool short_write = false;
        code = write_waiting_bytes(*file, short_write);
        if (code == 0 && short_write)
            code = disk_full;  // the disk filled while the last data went out
        if (code == 0)
            code = host::files::complete_temporary_file(file->fd);
        // Written data is made durable before anything may replace what it stands for.
        const int failed_in_background = host::wait_for_data_sync(file->fd);
        if (code == 0 && failed_in_background != 0)
            code = writing_error(failed_in_background);
        if (code == 0 && retried(posix.fsync, file->fd) != 0)
            code = writing_error(errno);
    }
    // The replacement keeps the temporary file's descriptor for its rename. A file only read has
    // nothing to write back: a failure at its close is a general one.
    if (!kept && close_failed(file->fd) && code == 0)
        code = file->writing ? writing_error(errno) : other_error(errno);
    return code;
}

// The bytes are lent where they lie in the host's buffer, as many as there are: the reader looks
// at its lines there. What was lent before ends here.
ErrorCode read_file(Handle handle, uint8_t*, uint16_t, uint8_t*& bytes, uint16_t& done)
{
    host::at_dos_call();
    done = 0;
    host::files::OpenFile* file = file_of(handle);
    if (file == nullptr || file->writing)
        return invalid_handle;
    uint8_t* own = host::files::buffer_of(*file);
    host::lend_ends(own, host::files::host_buffer_size);
    if (file->buffer_pos == file->buffer_end) {
        host::write_console_log();
        host::lend_begins(own, host::files::host_buffer_size);
        const ssize_t got =
            retried(posix.read, file->fd, static_cast<void*>(own), size_t{host::files::host_buffer_size});
        host::lend_ends(own, host::files::host_buffer_size);
        file->read_from = true;
        if (got < 0)
            return reading_error(errno);
        file->buffer_pos = 0;
        file->buffer_end = static_cast<uint32_t>(got);
        host::files::release_cache_behind(*file, got);
    }
    const uint32_t available = file->buffer_end - file->buffer_pos;
    const uint16_t lent = available < UINT16_MAX ? static_cast<uint16_t>(available) : uint16_t{UINT16_MAX};
    bytes = own + file->buffer_pos;
    host::lend_begins(bytes, lent);
    file->buffer_pos += lent;
    done = lent;
    return 0;
}

namespace {

// Copies bytes from elsewhere into the file's buffers, a full one passed on first. Not copied when
// that failed or met a full disk (code 0 then): nothing more is taken. Returned by value, so that
// the write that lends room has nothing on its stack.
struct CopyOutcome {
    bool copied;
    ErrorCode code;
};

[[gnu::noinline]] CopyOutcome copy_into_buffers(host::files::OpenFile& file, const uint8_t* bytes, uint16_t count)
{
    uint16_t copied = 0;
    while (copied < count) {
        if (file.buffer_pos == host::files::host_buffer_size) {
            bool short_write = false;
            const ErrorCode code = host::files::pass_on(file, short_write);
            if (code != 0 || short_write)
                return CopyOutcome{false, code};
        }
        uint8_t* own = host::files::buffer_of(file);  // the other one once the full one is passed on
        const uint32_t left = host::files::host_buffer_size - file.buffer_pos;
        const uint32_t wanted = static_cast<uint32_t>(count - copied);
        const uint32_t chunk = wanted < left ? wanted : left;
        memcpy(own + file.buffer_pos, bytes + copied, chunk);
        file.buffer_pos += chunk;
        copied = static_cast<uint16_t>(copied + chunk);
    }
    return CopyOutcome{true, 0};
}

// Room is lent while the buffer being filled has lent_room_size bytes of it left: all of them, as
// far as a count of 16 bits reaches. What a writer puts there and counts is in the buffer.
LentRoom room_to_lend(host::files::OpenFile& file)
{
    const uint32_t left = host::files::host_buffer_size - file.buffer_pos;
    if (left < lent_room_size)
        return LentRoom{nullptr, 0, nullptr};
    return LentRoom{host::files::buffer_of(file) + file.buffer_pos,
                    left < UINT16_MAX ? static_cast<uint16_t>(left) : uint16_t{UINT16_MAX},
                    &file.buffer_pos};
}

// What a write that copies did, returned by value so that the common write keeps its results in
// registers.
struct CopiedWrite {
    ErrorCode code;
    uint16_t done;
    LentRoom room;
};

// Bytes from elsewhere, or more than the buffer has room for: copied, a full buffer passed on.
[[gnu::noinline]] CopiedWrite write_copied(host::files::OpenFile& file, const uint8_t* buffer, uint16_t count)
{
    const CopyOutcome outcome = copy_into_buffers(file, buffer, count);
    if (!outcome.copied)
        return CopiedWrite{outcome.code, 0, LentRoom{nullptr, 0, nullptr}};
    return CopiedWrite{0, count, room_to_lend(file)};
}

}

// Bytes put into the room lent by the call before are taken where they lie; others are copied.
ErrorCode write_file(Handle handle, const uint8_t* buffer, uint16_t count, uint16_t& done, LentRoom& room)
{
    host::at_dos_call();
    done = 0;
    room = LentRoom{nullptr, 0, nullptr};
    host::files::OpenFile* file = file_of(handle);
    if (file == nullptr || !file->writing)
        return invalid_handle;
    if (buffer != host::files::buffer_of(*file) + file->buffer_pos ||
        count > host::files::host_buffer_size - file->buffer_pos) {
        const CopiedWrite copied = write_copied(*file, buffer, count);
        done = copied.done;
        room = copied.room;
        return copied.code;
    }
    file->buffer_pos += count;
    room = room_to_lend(*file);
    done = count;
    return 0;
}

// The name is kept until the rename that replaces it: the erase only checks that it could be made.
ErrorCode delete_file(const char* name)
{
    host::at_dos_call();
    host::write_console_log();
    return host::files::defer_erase(name);
}

ErrorCode device_information(Handle handle, uint16_t& information)
{
    host::at_dos_call();
    information = 0;
    // The program's own files are regular files, as their opening made sure; the host's standard
    // descriptors stand behind the standard handles up to standard error.
    if (handle > standard_error_handle)
        return file_of(handle) == nullptr ? invalid_handle : 0;
    struct stat status;
    if (retried(posix.fstat, static_cast<int>(handle), &status) != 0)
        return invalid_handle;
    if (S_ISCHR(status.st_mode))
        information |= device_is_character;
    return 0;
}

// Onto the name whose erase was deferred the file replaces the erased one in one step; the folder
// is then made durable and the replacement is done.
ErrorCode rename_file(const char* old_name, const char* new_name)
{
    host::at_dos_call();
    host::write_console_log();
    return host::files::rename_in_folder(old_name, new_name);
}

}
