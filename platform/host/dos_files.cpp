// DOS's file services over POSIX, one function each, over the parts in files/: the open files
// and their buffers, the folder's lock and sync, the checks on what a name holds, the read file's
// owner and mode, writing out, and the marking that stands for an erase.
//
// Parts, in order: creating and opening a file; closing it; reading and writing; erasing; the
// device information of a handle; renaming, which puts the result in place and gives the folder up.
#include <errno.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos.h"
#include "platform/failure_codes.h"
#include "platform/host/background_sync.h"
#include "platform/host/files/access_times.h"
#include "platform/host/files/erase_marking.h"
#include "platform/host/files/file_checks.h"
#include "platform/host/files/file_errors.h"
#include "platform/host/files/file_owner.h"
#include "platform/host/files/folder_lock.h"
#include "platform/host/files/folders.h"
#include "platform/host/files/open_files.h"
#include "platform/host/files/write_back.h"
#include "platform/host/host_signals.h"
#include "platform/host/lent_bytes.h"
#include "platform/host/posix_calls.h"
#include "platform/host/process.h"
#include "platform/host/terminal/console_transcript.h"

namespace {

using host::close_failed;
using host::posix;
using host::retried;
using host::files::close_after;
using host::files::file_of;
using host::files::flush;
using host::files::is_same_file;
using host::files::lock_directory_of;
using host::files::may_reuse;
using host::files::name_error;
using host::files::new_handle;
using host::files::other_error;
using host::files::reading_error;
using host::files::sync_directory_of;
using host::files::take_read_file_status;
using host::files::unlock_directory;
using host::files::writing_error;

}

namespace dos {

ErrorCode create_file(const char* name, Handle& handle)
{
    host::at_dos_call();
    ErrorCode code = lock_directory_of(name);
    if (code != 0)
        return code;
    // Only a name that is plainly free counts as free: a look that fails stops here.
    struct stat found;
    const bool existed = retried(posix.lstat, name, &found) == 0;
    if (!existed && errno != ENOENT)
        return name_error(errno, name);
    if (existed && !may_reuse(found))
        return access_denied;
    // Never through a link, and never anything but a regular file: a planted link or FIFO must
    // not lead the program to overwrite another file or to wait.
    const int fd = retried(posix.open,
                           name,
                           O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                           mode_t{S_IRUSR | S_IWUSR});
    if (fd < 0)
        return errno == ELOOP ? access_denied : name_error(errno, name);
    // What was opened must be what was looked at, or a file this call made.
    struct stat status;
    if (retried(posix.fstat, fd, &status) != 0)
        return close_after(fd, other_error(errno));
    if (existed ? !is_same_file(status, found) : !S_ISREG(status.st_mode) || status.st_nlink > 1)
        return close_after(fd, access_denied);
    if (retried(posix.ftruncate, fd, off_t{0}) != 0 || retried(posix.fchmod, fd, mode_t{S_IRUSR | S_IWUSR}) != 0)
        return close_after(fd, writing_error(errno));
    // O_NONBLOCK stays: a regular file's reads and writes never wait in any case.
    return new_handle(fd, true, handle);
}

ErrorCode open_file(const char* name, Access, Handle& handle)
{
    host::at_dos_call();
    const int unresolved = host::command_word_error();
    if (unresolved != 0)
        return other_error(unresolved);
    // Looked at before it is opened: opening a FIFO or a device node has effects of its own.
    struct stat named;
    if (retried(posix.stat, name, &named) != 0)
        return name_error(errno, name);
    if (!S_ISREG(named.st_mode))
        return access_denied;
    const int fd = host::files::open_for_reading(name);
    if (fd < 0)
        return name_error(errno, name);
    struct stat status;
    if (retried(posix.fstat, fd, &status) != 0)
        return close_after(fd, other_error(errno));
    if (!S_ISREG(status.st_mode) || !is_same_file(status, named))
        return close_after(fd, access_denied);
    // O_NONBLOCK stays: a regular file's reads never wait in any case.
    host::files::remember_read_file(status);
    return new_handle(fd, false, handle);
}

ErrorCode close_file(Handle handle)
{
    host::at_dos_call();
    host::files::OpenFile* file = file_of(handle);
    if (file == nullptr)
        return invalid_handle;
    file->in_use = false;
    if (!file->writing)
        host::lend_ends(host::files::buffer_of(*file), host::files::host_buffer_size);
    host::flush_console_log();
    ErrorCode code = 0;
    if (file->writing) {
        bool short_write = false;
        code = flush(*file, short_write);
        if (code == 0 && short_write)
            code = disk_full;  // the disk filled while the last data went out
        if (code == 0)
            code = take_read_file_status(file->fd);
        // Written data is made durable before anything may replace what it stands for.
        const int failed_in_background = host::end_background_sync(file->fd);
        if (code == 0 && failed_in_background != 0)
            code = writing_error(failed_in_background);
        if (code == 0 && retried(posix.fsync, file->fd) != 0)
            code = writing_error(errno);
    }
    // A file only read has nothing to write back: a failure at its close is a general one.
    if (close_failed(file->fd) && code == 0)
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
        host::flush_console_log();
        host::lend_begins(own, host::files::host_buffer_size);
        const ssize_t got =
            retried(posix.read, file->fd, static_cast<void*>(own), size_t{host::files::host_buffer_size});
        host::lend_ends(own, host::files::host_buffer_size);
        if (got < 0)
            return reading_error(errno);
        file->buffer_pos = 0;
        file->buffer_end = static_cast<uint32_t>(got);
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

}

// Bytes put into the room lent by the call before are taken where they lie; others are copied.
// Room is lent while the buffer being filled has lent_room_size bytes of it left.
ErrorCode write_file(Handle handle, const uint8_t* buffer, uint16_t count, uint16_t& done, uint8_t*& room)
{
    host::at_dos_call();
    done = 0;
    room = nullptr;
    host::files::OpenFile* file = file_of(handle);
    if (file == nullptr || !file->writing)
        return invalid_handle;
    uint8_t* own = host::files::buffer_of(*file);
    if (buffer == own + file->buffer_pos && count <= host::files::host_buffer_size - file->buffer_pos) {
        file->buffer_pos += count;
    } else {
        const CopyOutcome outcome = copy_into_buffers(*file, buffer, count);
        if (!outcome.copied)
            return outcome.code;
        own = host::files::buffer_of(*file);
    }
    if (host::files::host_buffer_size - file->buffer_pos >= lent_room_size)
        room = own + file->buffer_pos;
    done = count;
    return 0;
}

ErrorCode delete_file(const char* name)
{
    host::at_dos_call();
    host::flush_console_log();
    struct stat status;
    if (retried(posix.lstat, name, &status) != 0)
        return name_error(errno, name);
    return host::files::mark_erased(name, status);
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

ErrorCode rename_file(const char* old_name, const char* new_name)
{
    host::at_dos_call();
    host::flush_console_log();
    // Onto a name its erase has marked, the file replaces the erased one at once; DOS otherwise
    // never renames onto a name that exists.
    const bool replacing = host::files::is_marked(new_name);
    const int result =
        replacing
            ? retried(posix.rename, old_name, new_name)
            : retried(posix.renameat2, AT_FDCWD, old_name, AT_FDCWD, new_name, static_cast<unsigned>(RENAME_NOREPLACE));
    if (result != 0) {
        const int error = errno;
        // Only a missing name needs telling which of the two it is.
        if (error != ENOENT)
            return other_error(error);
        const ErrorCode code = name_error(error, old_name);
        return code == path_not_found ? code : name_error(error, new_name);
    }
    if (replacing)
        host::files::clear_mark();
    const ErrorCode code = sync_directory_of(new_name);
    return code != 0 ? code : unlock_directory();
}

}
