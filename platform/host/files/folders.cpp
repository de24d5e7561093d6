/*
 * Cuts the directory part out of a name as text and opens it, to sync it or to learn whether it is
 * there.
 */
#include "platform/host/files/folders.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>

#include "platform/host/files/file_errors.h"
#include "platform/host/posix_calls.h"

namespace host::files {

void directory_of(const char* name, char* directory, size_t size)
{
    const char* slash = strrchr(name, '/');
    if (slash == nullptr) {
        snprintf(directory, size, ".");
        return;
    }
    // In "/a" the slash is at index 0 and is itself the directory, so length is 1; "dir/a" gives
    // 3.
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

dos::ErrorCode sync_directory_of(const char* name)
{
    const int fd = open_directory(name);
    if (fd < 0)
        return other_error(errno);
    if (retried(posix.fsync, fd) != 0)
        return close_after(fd, writing_error(errno));
    if (close_failed(fd))
        return writing_error(errno);
    return 0;
}

dos::ErrorCode name_error(int error, const char* name)
{
    // If the directory opens, only the file is missing; a failure to open it, for whatever reason,
    // counts as path not found.
    if (error == ENOENT) {
        const int fd = open_directory(name);
        if (fd < 0)
            return dos::path_not_found;
        posix.close(fd);
    }
    // The error passed in is used, as the calls above may have changed errno.
    return other_error(error);
}

}
