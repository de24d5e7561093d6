/*
 * Adds the failed step to an errno before error_from_errno maps it; a full disk is taken out first
 * on writing, as that mapping has no entry for it.
 */
#include "platform/host/files/file_errors.h"

#include <errno.h>

#include "platform/failure_codes.h"
#include "platform/host/errno_map.h"
#include "platform/host/posix_calls.h"
#include "platform/host/process.h"

namespace host::files {

bool is_full_disk(int error)
{
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

dos::ErrorCode other_error(int error)
{
    return host::error_from_errno(error, host::FileStep::other);
}

dos::ErrorCode reading_error(int error)
{
    return host::error_from_errno(error, host::FileStep::reading);
}

dos::ErrorCode writing_error(int error)
{
    return is_full_disk(error) ? disk_full : host::error_from_errno(error, host::FileStep::writing);
}

dos::ErrorCode close_after(int fd, dos::ErrorCode code)
{
    // The close may change errno, so code has to be worked out before.
    posix.close(fd);
    return code;
}

}
