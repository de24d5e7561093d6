#include "platform/host/files/access_times.h"

#include <errno.h>
#include <fcntl.h>

#include "platform/host/posix_calls.h"

namespace {

host::files::AccessTimes access_times = host::files::AccessTimes::updated;

}

namespace host::files {

void set_access_times(AccessTimes times)
{
    access_times = times;
}

int open_for_reading(int folder, const char* name)
{
    constexpr int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (access_times == AccessTimes::kept) {
        const int fd = retried(posix.openat, folder, name, flags | O_NOATIME, mode_t{0});
        // Another user's file is read as usual: only its owner may leave its access time.
        if (fd >= 0 || errno != EPERM)
            return fd;
    }
    return retried(posix.openat, folder, name, flags, mode_t{0});
}

}
