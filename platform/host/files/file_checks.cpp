/*
 * Judges a file from a status the caller has already taken, without touching the file itself.
 */
#include "platform/host/files/file_checks.h"

#include <errno.h>
#include <unistd.h>

#include "platform/host/files/file_errors.h"
#include "platform/host/posix_calls.h"

namespace host::files {

bool is_read_only(const struct stat& status)
{
    return (status.st_mode & S_IWUSR) == 0;
}

bool is_same_file(const struct stat& one, const struct stat& other)
{
    // Inode numbers are unique only within one device, so both must match.
    return one.st_ino == other.st_ino && one.st_dev == other.st_dev;
}

bool may_reuse(const struct stat& status)
{
    return S_ISREG(status.st_mode) && !is_read_only(status) && status.st_nlink <= 1 && status.st_uid == geteuid();
}

}
