/*
 * Repeats the host's write until no bytes remain, moving the pointer and the count on by what each
 * call took.
 */
#include "platform/host/write_all.h"

#include <errno.h>
#include <unistd.h>

#include "platform/host/posix_calls.h"

namespace host {

bool write_all(int fd, const uint8_t* bytes, size_t count)
{
    while (count > 0) {
        const ssize_t written = retried(posix.write, fd, static_cast<const void*>(bytes), count);
        if (written < 0)
            return false;
        // Without this stop, a write that takes nothing would repeat forever.
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        bytes += written;
        count -= static_cast<size_t>(written);
    }
    return true;
}

}
