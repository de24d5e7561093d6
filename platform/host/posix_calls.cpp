/*
 * Fills the one table through which host code makes its system calls, as write_list does with
 * host::posix.write. Entries whose library function has a fitting signature point straight at it;
 * the others go through small lambdas that adapt the arguments or the way of reporting failure.
 */
#include "platform/host/posix_calls.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace host {

PosixCalls posix = {
    .open = [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
    .openat = [](int folder, const char* path, int flags, mode_t mode) { return ::openat(folder, path, flags, mode); },
    .read = ::read,
    .write = ::write,
    .close = ::close,
    .fsync = ::fsync,
    .fdatasync = ::fdatasync,
    .sync_file_range = [](int fd, off_t offset, off_t count,
                          unsigned flags) { return ::sync_file_range(fd, offset, count, flags); },
    .fadvise =
        [](int fd, off_t offset, off_t count, int advice) {
            // posix_fadvise returns its error number and leaves errno alone; this turns it into -1
            // with errno set, as the other calls report failure.
            const int error = ::posix_fadvise(fd, offset, count, advice);
            if (error == 0)
                return 0;
            errno = error;
            return -1;
        },
    .fcntl = [](int fd, int command, int argument) { return ::fcntl(fd, command, argument); },
    .flock = ::flock,
    .fstatat = ::fstatat,
    .fstat = ::fstat,
    .faccessat = ::faccessat,
    .renameat2 =
        [](int old_folder, const char* old_name, int new_folder, const char* new_name, unsigned flags) {
            // Called by number, so no library wrapper is needed; syscall itself gives -1 and sets
            // errno on failure.
            return static_cast<int>(syscall(SYS_renameat2, old_folder, old_name, new_folder, new_name, flags));
        },
    .unlinkat = ::unlinkat,
    .fchown = ::fchown,
    .fchmod = ::fchmod,
    .fgetxattr = ::fgetxattr,
    .fsetxattr = ::fsetxattr,
    .fremovexattr = ::fremovexattr,
    .realpath = ::realpath,
    .linkat = ::linkat,
    .dup3 = ::dup3,
    .syncfs = ::syncfs,
};

}
