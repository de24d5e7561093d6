#include "platform/host/files/file_checks.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/host/files/file_errors.h"
#include "platform/host/posix_calls.h"

namespace host::files {

bool is_read_only(mode_t mode)
{
    return (mode & S_IWUSR) == 0;
}

bool is_same_file(const struct stat& one, const struct stat& other)
{
    return one.st_ino == other.st_ino && one.st_dev == other.st_dev;
}

dos::ErrorCode stop_nonblocking(int fd)
{
    const int flags = retried(posix.fcntl, fd, F_GETFL, 0);
    if (flags < 0 || retried(posix.fcntl, fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return close_after(fd, other_error(errno));
    return 0;
}

}
