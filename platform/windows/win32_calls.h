#pragma once
#include <windows.h>

// The Win32 calls the file and process services make, in one table that a test can replace.
namespace win {

struct Win32Calls {
    decltype(&::CreateFileW) create_file;
    decltype(&::ReadFile) read_file;
    decltype(&::WriteFile) write_file;
    decltype(&::FlushFileBuffers) flush_file_buffers;
    decltype(&::CloseHandle) close_handle;
    decltype(&::GetFileAttributesW) get_file_attributes;
    decltype(&::ReplaceFileW) replace_file;
    decltype(&::MoveFileExW) move_file;
    decltype(&::GetFileType) get_file_type;
    decltype(&::GetFileSecurityW) get_file_security;
    decltype(&::SetFileSecurityW) set_file_security;
    decltype(&::SetFileAttributesW) set_file_attributes;
};

extern Win32Calls win32;

}
