/*
 * Counts the bytes read from a file and, about once per MiB, hands cache_releases a request to
 * drop its cached pages.
 */
#include "platform/host/files/read_cache_release.h"

#include <errno.h>
#include <fcntl.h>

#include "platform/host/descriptor_requests.h"
#include "platform/host/files/replacement.h"
#include "platform/host/posix_calls.h"

namespace {

int give_up_cache(int fd, off_t end)
{
    return host::posix.fadvise(fd, 0, end, POSIX_FADV_DONTNEED) == 0 ? 0 : errno;
}

host::DescriptorRequests cache_releases{give_up_cache};

constexpr off_t cache_release_step = 1024 * 1024;

}

namespace host::files {

void release_cache_behind(OpenFile& file, ssize_t got)
{
    file.read_to += got;
    // With 256 KiB reads the fourth asks for the first 1 MiB. While the turn is not held
    // released_to stays put, so a later request still covers everything read.
    if (file.read_to - file.released_to < cache_release_step || !holds_its_turn())
        return;
    ask(cache_releases, file.fd, file.read_to);
    file.released_to = file.read_to;
}

// A release refused is advice not taken: nothing to report.
void wait_for_cache_release(int fd)
{
    wait_for(cache_releases, fd);
}

}
