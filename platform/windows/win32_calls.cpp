/*
 * Points the table at the system's own functions, matched to the members of Win32Calls by position
 * alone.
 */
#include "platform/windows/win32_calls.h"

namespace win {

Win32Calls win32 = {
    ::CreateFileW,
    ::ReadFile,
    ::WriteFile,
    ::FlushFileBuffers,
    ::CloseHandle,
    ::GetFileAttributesW,
    ::ReplaceFileW,
    ::MoveFileExW,
    ::GetFileType,
    ::GetFileSecurityW,
    ::SetFileSecurityW,
    ::SetFileAttributesW,
};

}
