// DOS's file services over POSIX. Handles 0 to 4 are the standard ones; the program's own files
// get 5 and up, each with a large buffer of its own, as DOS kept disk buffers.
//
// Parts, in order: the open files and their handles; folders (the lock, the sync, errors on a
// name); the checks on what a name holds; writing out; the services themselves. An erase does not
// remove the file: it checks that it could and marks the name, and the rename that follows puts
// the new file in its place in one step, so the name never goes missing.
#include <errno.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos.h"
#include "platform/failure_codes.h"
#include "platform/host/background_sync.h"
#include "platform/host/console_log.h"
#include "platform/host/host_process.h"
#include "platform/host/host_signals.h"
#include "platform/host/posix_calls.h"
#include "platform/host/terminal_display.h"
#include "platform/host/write_all.h"

namespace {

using host::posix;
using host::retried;

constexpr dos::Handle first_file_handle = dos::last_standard_handle + 1;
constexpr dos::Handle handle_count = 20;
constexpr uint32_t host_buffer_size = 64 * 1024;
// The mode bits a file's owner can set: permissions, set-user-ID, set-group-ID and sticky.
constexpr mode_t permission_bits = 07777;

struct OpenFile {
    int fd;
    bool in_use;
    bool writing;
    uint32_t buffer_pos;
    uint32_t buffer_end;
    off_t written;       // bytes handed to the host so far
    off_t written_back;  // of those, the bytes whose write-back has been started
};

OpenFile open_files[handle_count];
uint8_t host_buffers[handle_count][host_buffer_size];

// The directory this process creates its file in, locked so that two runs never write one
// temporary file at once: a later run waits here until the earlier one has ended.
int locked_directory = -1;

// The file last opened for reading: a file written to take its place gets its owner, group and
// mode before it is closed, so nothing is left to fail once it has replaced it.
struct ReadFile {
    bool known;
    uid_t owner;
    gid_t group;
    mode_t mode;
};

ReadFile read_file_status;

// The name an erase has checked and marked; the rename onto it replaces it.
char marked_name[PATH_MAX];
bool name_marked;

OpenFile* file_of(dos::Handle handle)
{
    if (handle < first_file_handle || handle >= handle_count || !open_files[handle].in_use)
        return nullptr;
    return &open_files[handle];
}

dos::ErrorCode new_handle(int fd, bool writing, dos::Handle& handle)
{
    for (dos::Handle h = first_file_handle; h < handle_count; ++h) {
        if (!open_files[h].in_use) {
            open_files[h] = OpenFile{fd, true, writing, 0, 0, 0, 0};
            handle = h;
            return 0;
        }
    }
    posix.close(fd);
    return dos::too_many_open_files;
}

dos::ErrorCode other_error(int error)
{
    return host::error_from_errno(error, host::FileStep::other);
}

bool is_full_disk(int error)
{
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

dos::ErrorCode writing_error(int error)
{
    return is_full_disk(error) ? disk_full : host::error_from_errno(error, host::FileStep::writing);
}

// Closes a descriptor that is given up after a failure; the failure already reported stands.
dos::ErrorCode close_after(int fd, dos::ErrorCode code)
{
    posix.close(fd);
    return code;
}

// The directory part of a name, "." when it has none.
void directory_of(const char* name, char* directory, size_t size)
{
    const char* slash = strrchr(name, '/');
    if (slash == nullptr) {
        snprintf(directory, size, ".");
        return;
    }
    size_t length = slash == name ? 1 : static_cast<size_t>(slash - name);
    if (length >= size)
        length = size - 1;
    memcpy(directory, name, length);
    directory[length] = 0;
}

int open_directory(const char* name)
{
    char directory[PATH_MAX];
    directory_of(name, directory, sizeof directory);
    return retried(posix.open, directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC, mode_t{0});
}

// What was renamed in a directory survives a crash only once the directory itself is on disk.
dos::ErrorCode sync_directory_of(const char* name)
{
    const int fd = open_directory(name);
    if (fd < 0)
        return other_error(errno);
    if (retried(posix.fsync, fd) != 0)
        return close_after(fd, writing_error(errno));
    if (posix.close(fd) != 0 && errno != EINTR)
        return writing_error(errno);
    return 0;
}

// The host says ENOENT both for a missing file and for a missing directory on its path; DOS tells
// them apart (2 and 3).
dos::ErrorCode name_error(int error, const char* name)
{
    if (error == ENOENT) {
        const int fd = open_directory(name);
        if (fd < 0)
            return dos::path_not_found;
        posix.close(fd);
    }
    return other_error(error);
}

// Once the result is in place the folder is given up, so the run may then wait for the terminal.
dos::ErrorCode unlock_directory()
{
    const int fd = locked_directory;
    locked_directory = -1;
    if (fd >= 0 && posix.close(fd) != 0 && errno != EINTR)
        return other_error(errno);
    return 0;
}

// A run that stops early gives the folder up at its end. The close of a descriptor that only held
// a lock loses nothing and the exit status is chosen by then, so its result cannot matter.
void unlock_directory_at_end()
{
    if (locked_directory >= 0)
        close(locked_directory);
    locked_directory = -1;
}

dos::ErrorCode lock_directory_of(const char* name)
{
    if (locked_directory >= 0)
        return 0;
    const int fd = open_directory(name);
    if (fd < 0)
        return other_error(errno);
    // A run that holds the folder may wait for the terminal to show its last screen: this one
    // gives the terminal back before it waits for the folder. A termination request while another
    // run holds the lock is acted on at once; a break waits, as always, for the next console output.
    if (posix.flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR)
            return close_after(fd, other_error(errno));
        host::give_screen_back(host::ScreenPause::wait_for_folder);
    }
    while (posix.flock(fd, LOCK_EX) != 0) {
        host::at_dos_call();
        if (errno != EINTR)
            return close_after(fd, other_error(errno));
    }
    locked_directory = fd;
    host::at_terminate(unlock_directory_at_end);
    return 0;
}

// DOS's read-only attribute stands for the owner's write bit, also for root.
bool is_read_only(const struct stat& status)
{
    return (status.st_mode & S_IWUSR) == 0;
}

bool is_same_file(const struct stat& one, const struct stat& other)
{
    return one.st_ino == other.st_ino && one.st_dev == other.st_dev;
}

// A file found under the name being created is emptied and reused only when it is plainly this
// user's own leftover: a regular file, not read-only, with no second name (a planted hard link
// would carry the result into another file) and not another user's (who could hold it open).
bool may_reuse(const struct stat& status)
{
    return S_ISREG(status.st_mode) && !is_read_only(status) && status.st_nlink <= 1 && status.st_uid == geteuid();
}

// Opened without waiting, so that a FIFO or device put under the name cannot hold the program;
// once the file is known to be a regular file, its transfers go back to the usual kind.
dos::ErrorCode stop_nonblocking(int fd)
{
    const int flags = retried(posix.fcntl, fd, F_GETFL, 0);
    if (flags < 0 || retried(posix.fcntl, fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return close_after(fd, other_error(errno));
    return 0;
}

// Whether a name could be erased: what unlink would refuse, found without removing anything.
dos::ErrorCode check_erasable(const char* name, const struct stat& status)
{
    if (S_ISDIR(status.st_mode) || is_read_only(status))
        return dos::access_denied;
    char directory[PATH_MAX];
    directory_of(name, directory, sizeof directory);
    struct stat folder;
    if (retried(posix.stat, directory, &folder) != 0)
        return name_error(errno, name);
    if (retried(posix.faccessat, AT_FDCWD, static_cast<const char*>(directory), W_OK | X_OK, AT_EACCESS) != 0)
        return other_error(errno);
    // In a sticky directory only the owner of the file or of the directory may remove it.
    const uid_t user = geteuid();
    if ((folder.st_mode & S_ISVTX) != 0 && user != 0 && status.st_uid != user && folder.st_uid != user)
        return dos::access_denied;
    if (strlen(name) >= sizeof marked_name)
        return dos::path_not_found;
    return 0;
}

// The disk starts on written data while the pass goes on, so that making the file durable at
// close waits only for its last part.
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
        short_write = is_full_disk(errno);
        return short_write ? 0 : writing_error(errno);
    }
    file.written_back = file.written;
    host::sync_in_background(file.fd);
    return 0;
}

// Hands the buffered bytes to the host. A full disk is reported as the short write it is.
dos::ErrorCode flush(OpenFile& file, bool& short_write)
{
    short_write = false;
    const uint32_t count = file.buffer_pos;
    file.buffer_pos = 0;
    if (count == 0)
        return 0;
    host::flush_console_log();
    if (host::write_all(file.fd, host_buffers[&file - open_files], count))
        return start_write_back(file, count, short_write);
    if (is_full_disk(errno)) {
        short_write = true;
        return 0;
    }
    return host::error_from_errno(errno, host::FileStep::writing);
}

// The owner and group where allowed (not being allowed is no failure), then the mode, which a
// change of owner may have cleared. A read-only file's mode is not taken: its erase fails, and
// the result left under the temporary name must stay reusable.
dos::ErrorCode take_read_file_status(int fd)
{
    if (!read_file_status.known)
        return 0;
    if (retried(posix.fchown, fd, read_file_status.owner, read_file_status.group) != 0 && errno != EPERM)
        return other_error(errno);
    if ((read_file_status.mode & S_IWUSR) != 0 && retried(posix.fchmod, fd, read_file_status.mode) != 0)
        return other_error(errno);
    return 0;
}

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
    code = stop_nonblocking(fd);
    if (code != 0)
        return code;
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
    const int fd = retried(posix.open, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode_t{0});
    if (fd < 0)
        return name_error(errno, name);
    struct stat status;
    if (retried(posix.fstat, fd, &status) != 0)
        return close_after(fd, other_error(errno));
    if (!S_ISREG(status.st_mode) || !is_same_file(status, named))
        return close_after(fd, access_denied);
    const ErrorCode code = stop_nonblocking(fd);
    if (code != 0)
        return code;
    read_file_status =
        ReadFile{true, status.st_uid, status.st_gid, static_cast<mode_t>(status.st_mode & permission_bits)};
    return new_handle(fd, false, handle);
}

ErrorCode close_file(Handle handle)
{
    host::at_dos_call();
    OpenFile* file = file_of(handle);
    if (file == nullptr)
        return invalid_handle;
    file->in_use = false;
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
    if (posix.close(file->fd) != 0 && code == 0 && errno != EINTR)
        code = file->writing ? writing_error(errno) : other_error(errno);
    return code;
}

ErrorCode read_file(Handle handle, uint8_t* buffer, uint16_t count, uint16_t& done)
{
    host::at_dos_call();
    done = 0;
    OpenFile* file = file_of(handle);
    if (file == nullptr || file->writing)
        return invalid_handle;
    uint8_t* own = host_buffers[handle];
    if (file->buffer_pos == file->buffer_end) {
        host::flush_console_log();
        const ssize_t got = retried(posix.read, file->fd, static_cast<void*>(own), size_t{host_buffer_size});
        if (got < 0)
            return host::error_from_errno(errno, host::FileStep::reading);
        file->buffer_pos = 0;
        file->buffer_end = static_cast<uint32_t>(got);
    }
    const uint32_t available = file->buffer_end - file->buffer_pos;
    const uint16_t taken = available < count ? static_cast<uint16_t>(available) : count;
    memcpy(buffer, own + file->buffer_pos, taken);
    file->buffer_pos += taken;
    done = taken;
    return 0;
}

ErrorCode write_file(Handle handle, const uint8_t* buffer, uint16_t count, uint16_t& done)
{
    host::at_dos_call();
    done = 0;
    OpenFile* file = file_of(handle);
    if (file == nullptr || !file->writing)
        return invalid_handle;
    uint8_t* own = host_buffers[handle];
    uint16_t copied = 0;
    while (copied < count) {
        if (file->buffer_pos == host_buffer_size) {
            bool short_write = false;
            const ErrorCode code = flush(*file, short_write);
            if (code != 0 || short_write)
                return code;
        }
        const uint32_t room = host_buffer_size - file->buffer_pos;
        const uint32_t wanted = static_cast<uint32_t>(count - copied);
        const uint32_t chunk = wanted < room ? wanted : room;
        memcpy(own + file->buffer_pos, buffer + copied, chunk);
        file->buffer_pos += chunk;
        copied = static_cast<uint16_t>(copied + chunk);
    }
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
    const ErrorCode code = check_erasable(name, status);
    if (code != 0)
        return code;
    strcpy(marked_name, name);
    name_marked = true;
    return 0;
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
    const bool replacing = name_marked && strcmp(marked_name, new_name) == 0;
    const int result =
        replacing
            ? retried(posix.rename, old_name, new_name)
            : retried(posix.renameat2, AT_FDCWD, old_name, AT_FDCWD, new_name, static_cast<unsigned>(RENAME_NOREPLACE));
    if (result != 0) {
        const int error = errno;
        const ErrorCode code = name_error(error, old_name);
        return code == path_not_found ? code : name_error(error, new_name);
    }
    name_marked = name_marked && !replacing;
    const ErrorCode code = sync_directory_of(new_name);
    return code != 0 ? code : unlock_directory();
}

}

namespace host {

bool folder_is_locked()
{
    return locked_directory >= 0;
}

void flush_open_files()
{
    for (OpenFile& file : open_files) {
        if (file.in_use && file.writing) {
            bool short_write = false;
            flush(file, short_write);
        }
    }
}

}
