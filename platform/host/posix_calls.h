#pragma once
#include <errno.h>
#include <stddef.h>
#include <sys/stat.h>
#include <sys/types.h>

// Every system call the host layer makes on files and the standard streams, in one table. Each
// entry behaves as the call it stands for; a test build replaces entries to make calls fail,
// transfer less, be interrupted, or pause.
namespace host {

struct PosixCalls {
    int (*open)(const char* path, int flags, mode_t mode);
    int (*openat)(int folder, const char* path, int flags, mode_t mode);
    ssize_t (*read)(int fd, void* buffer, size_t count);
    ssize_t (*write)(int fd, const void* bytes, size_t count);
    int (*close)(int fd);
    int (*fsync)(int fd);
    int (*fdatasync)(int fd);  // made by the helper that syncs a large result in the background
    int (*sync_file_range)(int fd, off_t offset, off_t count, unsigned flags);
    // posix_fadvise, failing as the others do: -1 with errno.
    int (*fadvise)(int fd, off_t offset, off_t count, int advice);
    int (*fcntl)(int fd, int command, int argument);
    int (*flock)(int fd, int operation);
    int (*fstatat)(int folder, const char* path, struct stat* status, int flags);
    int (*fstat)(int fd, struct stat* status);
    int (*faccessat)(int folder, const char* path, int mode, int flags);
    int (*renameat2)(int old_folder, const char* old_name, int new_folder, const char* new_name, unsigned flags);
    int (*unlinkat)(int folder, const char* path, int flags);
    int (*fchown)(int fd, uid_t owner, gid_t group);
    int (*fchmod)(int fd, mode_t mode);
    ssize_t (*fgetxattr)(int fd, const char* name, void* value, size_t size);
    int (*fsetxattr)(int fd, const char* name, const void* value, size_t size, int flags);
    int (*fremovexattr)(int fd, const char* name);
    char* (*realpath)(const char* path, char* resolved);
    int (*linkat)(int old_folder, const char* old_name, int new_folder, const char* new_name, int flags);
    int (*dup3)(int fd, int new_fd, int flags);
    int (*syncfs)(int fd);
};

extern PosixCalls posix;

// Makes a call again for as long as a caught signal interrupts it; the signal itself is acted on
// at the next check for it. Not for close, which has released the descriptor even then.
template<typename Result, typename... Parameters, typename... Arguments>
Result retried(Result (*call)(Parameters...), Arguments... arguments)
{
    for (;;) {
        const Result result = call(arguments...);
        if (result >= 0 || errno != EINTR)
            return result;
    }
}

// A close that fails. One interrupted by a signal has released the descriptor all the same, and is
// not made again.
inline bool close_failed(int fd)
{
    return posix.close(fd) != 0 && errno != EINTR;
}

}
