// DOS's file services over POSIX. Handles 0 to 4 are the standard ones; the program's own files
// get 5 and up, each with a large buffer of its own, as DOS kept disk buffers.
#include <errno.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/dos.h"
#include "platform/host/background_sync.h"
#include "platform/host/console_log.h"
#include "platform/host/host_process.h"
#include "platform/host/host_signals.h"
#include "platform/host/write_all.h"
#include "textfile/io_error.h"

namespace {

constexpr dos::Handle first_file_handle = 5;
constexpr dos::Handle handle_count = 20;
constexpr uint32_t host_buffer_size = 64 * 1024;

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

// What an erased file was, so that the file renamed into its place takes its owner and mode.
struct ErasedFile {
    bool known;
    char name[PATH_MAX];
    uid_t owner;
    gid_t group;
    mode_t mode;
};

ErasedFile erased_file;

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
    close(fd);
    return dos::too_many_open_files;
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
    return open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

void sync_directory_of(const char* name)
{
    int fd = open_directory(name);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// The host says ENOENT both for a missing file and for a missing directory on its path; DOS tells
// them apart (2 and 3).
dos::ErrorCode name_error(int error, const char* name)
{
    if (error == ENOENT) {
        int fd = open_directory(name);
        if (fd < 0)
            return dos::path_not_found;
        close(fd);
    }
    return host::error_from_errno(error, host::FileStep::other);
}

dos::ErrorCode lock_directory_of(const char* name)
{
    if (locked_directory >= 0)
        return 0;
    int fd = open_directory(name);
    if (fd < 0)
        return host::error_from_errno(errno, host::FileStep::other);
    // A termination request while another run holds the lock is acted on at once; a break waits,
    // as always, for the next console output.
    while (flock(fd, LOCK_EX) != 0) {
        host::at_dos_call();
        if (errno != EINTR) {
            int error = errno;
            close(fd);
            return host::error_from_errno(error, host::FileStep::other);
        }
    }
    locked_directory = fd;
    return 0;
}

// DOS's read-only attribute stands for the owner's write bit, also for root.
bool is_read_only(const struct stat& status)
{
    return (status.st_mode & S_IWUSR) == 0;
}

bool status_of_same_file(int fd, const struct stat& found, struct stat& status)
{
    return fstat(fd, &status) == 0 && status.st_ino == found.st_ino && status.st_dev == found.st_dev;
}

// A file found under the name being created is emptied and reused only when it is plainly this
// user's own leftover: a regular file, not read-only, with no second name (a planted hard link
// would carry the result into another file) and not another user's (who could hold it open).
bool may_reuse(const struct stat& status)
{
    return S_ISREG(status.st_mode) && !is_read_only(status) && status.st_nlink <= 1 && status.st_uid == geteuid();
}

bool is_full_disk(int error)
{
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

// The disk starts on written data while the pass goes on, so that making the file durable at
// close waits only for its last part.
constexpr off_t write_back_step = 1024 * 1024;

void start_write_back(OpenFile& file, uint32_t count)
{
    file.written += count;
    if (file.written - file.written_back < write_back_step)
        return;
    sync_file_range(file.fd, file.written_back, file.written - file.written_back, SYNC_FILE_RANGE_WRITE);
    file.written_back = file.written;
    host::sync_in_background(file.fd);
}

// Hands the buffered bytes to the host. A full disk is reported as the short write it is.
dos::ErrorCode flush(OpenFile& file, bool& short_write)
{
    short_write = false;
    uint32_t count = file.buffer_pos;
    file.buffer_pos = 0;
    if (count == 0)
        return 0;
    host::flush_console_log();
    if (host::write_all(file.fd, host_buffers[&file - open_files], count)) {
        start_write_back(file, count);
        return 0;
    }
    if (is_full_disk(errno)) {
        short_write = true;
        return 0;
    }
    return host::error_from_errno(errno, host::FileStep::writing);
}

}

namespace dos {

ErrorCode create_file(const char* name, Handle& handle)
{
    host::at_dos_call();
    ErrorCode code = lock_directory_of(name);
    if (code != 0)
        return code;
    struct stat found;
    const bool existed = lstat(name, &found) == 0;
    if (existed && !may_reuse(found))
        return access_denied;
    // Never through a link, and never anything but a regular file: a planted link or FIFO must
    // not lead the program to overwrite another file or to wait.
    int fd = open(name, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return errno == ELOOP ? access_denied : name_error(errno, name);
    // What was opened must be what was looked at, or a file this call made.
    struct stat status;
    const bool same_as_found = existed && status_of_same_file(fd, found, status);
    if (!same_as_found && (existed || fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_nlink > 1)) {
        close(fd);
        return access_denied;
    }
    if (ftruncate(fd, 0) != 0 || fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
        int error = errno;
        close(fd);
        return host::error_from_errno(error, host::FileStep::writing);
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return new_handle(fd, true, handle);
}

ErrorCode open_file(const char* name, Access, Handle& handle)
{
    host::at_dos_call();
    // Looked at before it is opened: opening a FIFO or a device node has effects of its own.
    struct stat named;
    if (stat(name, &named) != 0)
        return name_error(errno, name);
    if (!S_ISREG(named.st_mode))
        return access_denied;
    int fd = open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return name_error(errno, name);
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_ino != named.st_ino ||
        status.st_dev != named.st_dev) {
        close(fd);
        return access_denied;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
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
        // Written data is made durable before anything may erase what it replaces.
        const int failed_in_background = host::end_background_sync(file->fd);
        if (code == 0 && failed_in_background != 0)
            code = is_full_disk(failed_in_background)
                       ? disk_full
                       : host::error_from_errno(failed_in_background, host::FileStep::writing);
        if (code == 0 && fsync(file->fd) != 0)
            code = is_full_disk(errno) ? disk_full : host::error_from_errno(errno, host::FileStep::writing);
    }
    if (close(file->fd) != 0 && code == 0 && errno != EINTR)
        code = is_full_disk(errno) ? disk_full : host::error_from_errno(errno, host::FileStep::writing);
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
        ssize_t got;
        do
            got = read(file->fd, own, host_buffer_size);
        while (got < 0 && errno == EINTR);
        if (got < 0)
            return host::error_from_errno(errno, host::FileStep::reading);
        file->buffer_pos = 0;
        file->buffer_end = static_cast<uint32_t>(got);
    }
    uint32_t available = file->buffer_end - file->buffer_pos;
    uint16_t taken = available < count ? static_cast<uint16_t>(available) : count;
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
            ErrorCode code = flush(*file, short_write);
            if (code != 0 || short_write) {
                done = 0;
                return code;
            }
        }
        uint32_t room = host_buffer_size - file->buffer_pos;
        uint32_t wanted = static_cast<uint32_t>(count - copied);
        uint32_t chunk = wanted < room ? wanted : room;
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
    if (lstat(name, &status) != 0)
        return name_error(errno, name);
    if (S_ISDIR(status.st_mode) || is_read_only(status))
        return access_denied;
    if (unlink(name) != 0)
        return host::error_from_errno(errno, host::FileStep::other);
    erased_file.known = strlen(name) < sizeof erased_file.name;
    if (erased_file.known) {
        strcpy(erased_file.name, name);
        erased_file.owner = status.st_uid;
        erased_file.group = status.st_gid;
        erased_file.mode = status.st_mode & 07777;
    }
    return 0;
}

ErrorCode device_information(Handle handle, uint16_t& information)
{
    host::at_dos_call();
    information = 0;
    int fd;
    if (handle <= 2) {
        fd = handle;
    } else {
        OpenFile* file = file_of(handle);
        if (file == nullptr)
            return invalid_handle;
        fd = file->fd;
    }
    struct stat status;
    if (fstat(fd, &status) != 0)
        return invalid_handle;
    if (S_ISCHR(status.st_mode))
        information |= device_is_character;
    return 0;
}

ErrorCode rename_file(const char* old_name, const char* new_name)
{
    host::at_dos_call();
    host::flush_console_log();
    // A file put in the place of an erased one takes its owner and group where allowed, then its
    // permission bits (which a change of owner may have cleared).
    if (erased_file.known && strcmp(erased_file.name, new_name) == 0) {
        if (fchownat(AT_FDCWD, old_name, erased_file.owner, erased_file.group, AT_SYMLINK_NOFOLLOW) != 0 &&
            errno != EPERM)
            return host::error_from_errno(errno, host::FileStep::other);
        if (fchmodat(AT_FDCWD, old_name, erased_file.mode, 0) != 0)
            return host::error_from_errno(errno, host::FileStep::other);
    }
    // DOS never renames onto a name that exists.
    if (syscall(SYS_renameat2, AT_FDCWD, old_name, AT_FDCWD, new_name, RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS) {
            const int error = errno;
            const ErrorCode code = name_error(error, old_name);
            return code == path_not_found ? code : name_error(error, new_name);
        }
        if (link(old_name, new_name) != 0)
            return host::error_from_errno(errno, host::FileStep::other);
        // A second name left on the result would be a hard link the next run must refuse.
        if (unlink(old_name) != 0)
            return host::error_from_errno(errno, host::FileStep::other);
    }
    sync_directory_of(new_name);
    return 0;
}

}

namespace host {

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
