/*
 * Turns the errno of a failed host call into the DOS error number to return. Device failures are
 * picked out first and raised as critical errors, whose result becomes the code; other numbers are
 * looked up in a constant table.
 */
#include <errno.h>

#include "platform/host/errno_map.h"
#include "platform/host/process.h"
#include "platform/pc_model/interrupt_raising.h"

namespace {

struct ErrnoMapping {
    int error;
    dos::ErrorCode code;
};

// A full disk is not here: the write services report it as a short count, as DOS does.
const ErrnoMapping dos_errors[] = {
    {ENOENT, dos::file_not_found},
    {ENOTDIR, dos::path_not_found},
    {ENAMETOOLONG, dos::path_not_found},
    {ELOOP, dos::path_not_found},
    {EMFILE, dos::too_many_open_files},
    {ENFILE, dos::too_many_open_files},
    {EACCES, dos::access_denied},
    {EPERM, dos::access_denied},
    {EISDIR, dos::access_denied},
    {ETXTBSY, dos::access_denied},
    {EEXIST, dos::access_denied},
    {EBUSY, dos::access_denied},
    {EBADF, dos::invalid_handle},
    {EXDEV, dos::not_same_device},
    {EWOULDBLOCK, dos::sharing_violation},
};

// DOS's critical-error numbers for the host's device failures.
constexpr uint8_t write_protected = 0;
constexpr uint8_t drive_not_ready = 2;
constexpr uint8_t write_fault = 10;
constexpr uint8_t read_fault = 11;
constexpr uint8_t general_failure = 12;

}

namespace host {

dos::ErrorCode error_from_errno(int error, FileStep step)
{
    switch (error) {
    case EROFS:
        return raise_critical_error(write_protected);
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
        return raise_critical_error(drive_not_ready);
    case EIO:
        // Only EIO depends on the step: it raises 11 while reading, 10 while writing and 12 at any
        // other step.
        return raise_critical_error(step == FileStep::reading   ? read_fault
                                    : step == FileStep::writing ? write_fault
                                                                : general_failure);
    default:
        break;
    }
    // Each errno has one row, so the order of the rows decides nothing.
    for (const ErrnoMapping& mapping : dos_errors) {
        if (mapping.error == error)
            return mapping.code;
    }
    // Numbers without a row end here, ENOSPC among them. So would 0, which is not taken as
    // success: call this only after a failure.
    return dos::access_denied;
}

}
