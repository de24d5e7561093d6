#include "platform/host/files/read_cache_release.h"

#include <errno.h>
#include <fcntl.h>

#include "platform/host/descriptor_requests.h"
#include "platform/host/posix_calls.h"

namespace {

int give_up_cache(int fd, off_t end)
{
    return host::posix.fadvise(fd, 0, end, POSIX_FADV_DONTNEED) == 0 ? 0 : errno;
}

host::DescriptorRequests cache_releases{give_up_cache};

}

namespace host::files {

void release_read_cache(int fd, off_t up_to)
{
    ask(cache_releases, fd, up_to);
}

// A release refused is advice not taken: nothing to report.
void wait_for_cache_release(int fd)
{
    wait_for(cache_releases, fd);
}

}
