/*
 * Turns a Win32 error number into the DOS code that the file services return. A number is tried
 * against the device-failure range, then the table, then the range whose numbers DOS shares;
 * whatever is left becomes access_denied. Looking up a device failure is more than a translation,
 * since it raises a critical error and returns that call's answer.
 */
#include "platform/windows/error_map.h"

#include <windows.h>

#include "platform/failure_codes.h"
#include "platform/pc_model/interrupt_raising.h"

namespace {

struct ErrorMapping {
    uint32_t error;
    dos::ErrorCode code;
};

// Windows's own numbers for what DOS tells by one of its own.
const ErrorMapping later_errors[] = {
    {ERROR_HANDLE_DISK_FULL, disk_full},
    {ERROR_DISK_FULL, disk_full},
    {ERROR_FILE_EXISTS, dos::access_denied},
    {ERROR_ALREADY_EXISTS, dos::access_denied},
    {ERROR_INVALID_NAME, dos::path_not_found},
    {ERROR_BAD_PATHNAME, dos::path_not_found},
    {ERROR_FILENAME_EXCED_RANGE, dos::path_not_found},
    {ERROR_DIRECTORY, dos::path_not_found},
    {ERROR_INVALID_DRIVE, dos::path_not_found},
    {ERROR_BAD_NETPATH, dos::path_not_found},
    {ERROR_NOT_SAME_DEVICE, dos::not_same_device},
};

constexpr uint32_t first_device_failure = ERROR_WRITE_PROTECT;  // DOS's critical error 0
constexpr uint32_t last_device_failure = ERROR_GEN_FAILURE;     // DOS's critical error 12
// The highest error number that Windows took over from DOS unchanged.
constexpr uint32_t last_dos_number = ERROR_NET_WRITE_FAULT;

}

namespace win {

dos::ErrorCode dos_error_of(uint32_t error)
{
    if (error >= first_device_failure && error <= last_device_failure)
        return host::raise_critical_error(static_cast<uint8_t>(error - first_device_failure));
    // Must come before the shared range, which holds some of these numbers: ERROR_FILE_EXISTS is
    // 80, under the limit of 88, and would otherwise come back as 80.
    for (const ErrorMapping& mapping : later_errors) {
        if (mapping.error == error)
            return mapping.code;
    }
    if (error != 0 && error <= last_dos_number)
        return static_cast<dos::ErrorCode>(error);
    // Zero ends here too, so a failure that left no error number is not taken for success.
    return dos::access_denied;
}

dos::ErrorCode last_dos_error()
{
    return dos_error_of(GetLastError());
}

}
