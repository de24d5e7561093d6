/*
 * Keeps the owner, group and mode of one file in a static record and later copies them onto a
 * descriptor; remembering another file overwrites the record.
 */
#include "platform/host/files/file_owner.h"

#include <errno.h>

#include "platform/host/files/file_errors.h"
#include "platform/host/posix_calls.h"

namespace {

// The mode bits a file's owner can set: permissions, set-user-ID, set-group-ID and sticky.
constexpr mode_t permission_bits = 07777;

struct ReadFile {
    bool known;
    uid_t owner;
    gid_t group;
    mode_t mode;
};

ReadFile read_file_status;

}

namespace host::files {

void remember_read_file(const struct stat& status)
{
    // The mask drops the file type: 0100644 is kept as 0644.
    read_file_status =
        ReadFile{true, status.st_uid, status.st_gid, static_cast<mode_t>(status.st_mode & permission_bits)};
}

dos::ErrorCode take_read_file_status(int fd)
{
    // With no file remembered, the descriptor keeps its own owner and mode.
    if (!read_file_status.known)
        return 0;
    if (retried(posix.fchown, fd, read_file_status.owner, read_file_status.group) != 0 && errno != EPERM)
        return other_error(errno);
    if ((read_file_status.mode & S_IWUSR) != 0 && retried(posix.fchmod, fd, read_file_status.mode) != 0)
        return other_error(errno);
    return 0;
}

}
