// DOS's file services over Win32, one function each. The replacement of a file keeps the input
// under its name until the result, complete and on disk, takes its place in one step: the erase
// only checks that it could be made, and the rename onto that name replaces the file, keeping its
// attributes and security descriptor.
//
// Parts, in order: creating and opening a file; closing it; reading and writing; erasing; the
// device information of a handle; renaming.
#include <string.h>

#include "platform/dos_services.h"
#include "platform/failure_codes.h"
#include "platform/windows/console_log.h"
#include "platform/windows/error_map.h"
#include "platform/windows/open_files.h"
#include "platform/windows/wide_names.h"
#include "platform/windows/win32_calls.h"
#include "target/model_calls.h"

namespace {

using win::win32;

// The name whose erase waits for the rename onto it; empty for none.
char deferred_erase[platform::name_limit + 1];

// The file opened in the way asked, behind a new handle; a name no file can bear is a path not
// found, as DOS tells it.
dos::ErrorCode open_named(const char* name, DWORD access, DWORD sharing, DWORD disposition, DWORD flags, bool writing,
                          dos::Handle& handle)
{
    win::WideName wide;
    if (!win::wide_name_of(name, wide))
        return dos::path_not_found;
    HANDLE opened = win32.create_file(wide.text, access, sharing, nullptr, disposition, flags, nullptr);
    if (opened == INVALID_HANDLE_VALUE)
        return win::last_dos_error();
    return win::new_handle(opened, writing, handle);
}

// The full path of a name, as the replacement takes it (a name without its folder leaves some
// systems looking for the replaced file's folder in vain); false when it does not fit.
constexpr DWORD full_name_room = 32768;
wchar_t full_replaced[full_name_room];
wchar_t full_replacement[full_name_room];

bool full_name_of(const wchar_t* name, wchar_t* full)
{
    const DWORD length = GetFullPathNameW(name, full_name_room, full, nullptr);
    return length != 0 && length < full_name_room;
}

// Where the file system has no ReplaceFileW (some network shares), the result takes the file's
// access control list and attributes itself, then replaces it by a rename written through to the
// disk: the name is never missing there either.
constexpr DWORD descriptor_room = 0x10000;
alignas(8) uint8_t descriptor[descriptor_room];
constexpr DWORD kept_attributes =
    FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

dos::ErrorCode replace_by_rename(const wchar_t* replaced, const wchar_t* replacement)
{
    DWORD needed = 0;
    if (!win32.get_file_security(replaced, DACL_SECURITY_INFORMATION, descriptor, descriptor_room, &needed) ||
        !win32.set_file_security(replacement, DACL_SECURITY_INFORMATION, descriptor))
        return win::last_dos_error();
    const DWORD attributes = win32.get_file_attributes(replaced);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return win::last_dos_error();
    // The normal attribute stands only alone.
    const DWORD kept = attributes & kept_attributes;
    if (!win32.set_file_attributes(replacement, kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL))
        return win::last_dos_error();
    if (!win32.move_file(replacement, replaced, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return win::last_dos_error();
    return 0;
}

bool is_deferred(const char* name)
{
    return deferred_erase[0] != 0 && strcmp(deferred_erase, name) == 0;
}

}

namespace dos {

// The temporary file: no one else may open it while it is written, and one left by an earlier run
// is emptied (a read-only one is refused).
ErrorCode create_file(const char* name, Handle& handle)
{
    host::at_dos_call();
    return open_named(name, GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, true, handle);
}

// Others may read the file meanwhile, but not write it: what is read is what replaces it.
ErrorCode open_file(const char* name, Access, Handle& handle)
{
    host::at_dos_call();
    return open_named(name, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, false, handle);
}

// A written file is on disk before anything may take its place.
ErrorCode close_file(Handle handle)
{
    host::at_dos_call();
    win::OpenFile* file = win::file_of(handle);
    if (file == nullptr)
        return invalid_handle;
    file->in_use = false;
    win::write_console_log();
    ErrorCode code = 0;
    if (file->writing) {
        code = win::write_waiting_bytes(*file);
        if (code == 0 && !win32.flush_file_buffers(file->handle))
            code = win::last_dos_error();
    }
    if (!win32.close_handle(file->handle) && code == 0)
        code = win::last_dos_error();
    return code;
}

// The bytes are lent where they lie in the file's buffer, as many as there are.
ErrorCode read_file(Handle handle, uint8_t*, uint16_t, uint8_t*& bytes, uint16_t& done)
{
    host::at_dos_call();
    done = 0;
    win::OpenFile* file = win::file_of(handle);
    if (file == nullptr || file->writing)
        return invalid_handle;
    if (file->buffer_pos == file->buffer_end) {
        win::write_console_log();
        DWORD got = 0;
        if (!win32.read_file(file->handle, file->buffer, win::file_buffer_size, &got, nullptr))
            return win::last_dos_error();
        file->buffer_pos = 0;
        file->buffer_end = got;
    }
    const uint32_t available = file->buffer_end - file->buffer_pos;
    const uint16_t lent = available < UINT16_MAX ? static_cast<uint16_t>(available) : uint16_t{UINT16_MAX};
    bytes = file->buffer + file->buffer_pos;
    file->buffer_pos += lent;
    done = lent;
    return 0;
}

// Copied into the file's buffer, a full one handed over first; no room is lent.
ErrorCode write_file(Handle handle, const uint8_t* buffer, uint16_t count, uint16_t& done, LentRoom& room)
{
    host::at_dos_call();
    done = 0;
    room = LentRoom{nullptr, 0, nullptr};
    win::OpenFile* file = win::file_of(handle);
    if (file == nullptr || !file->writing)
        return invalid_handle;
    uint16_t copied = 0;
    while (copied < count) {
        if (file->buffer_pos == win::file_buffer_size) {
            const ErrorCode code = win::write_waiting_bytes(*file);
            if (code == disk_full)
                return 0;  // the count written tells it
            if (code != 0)
                return code;
        }
        const uint32_t left = win::file_buffer_size - file->buffer_pos;
        const uint32_t wanted = static_cast<uint32_t>(count - copied);
        const uint32_t chunk = wanted < left ? wanted : left;
        memcpy(file->buffer + file->buffer_pos, buffer + copied, chunk);
        file->buffer_pos += chunk;
        copied = static_cast<uint16_t>(copied + chunk);
        done = copied;
    }
    return 0;
}

// The name is kept until the rename that replaces it: here only what would make the erase fail is
// looked at, the file's attributes and whether it may be deleted now.
ErrorCode delete_file(const char* name)
{
    host::at_dos_call();
    win::write_console_log();
    win::WideName wide;
    if (!win::wide_name_of(name, wide))
        return path_not_found;
    const DWORD attributes = win32.get_file_attributes(wide.text);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return win::last_dos_error();
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0)
        return access_denied;
    HANDLE probe = win32.create_file(
        wide.text, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (probe == INVALID_HANDLE_VALUE)
        return win::last_dos_error();
    win32.close_handle(probe);
    if (strlen(name) > platform::name_limit)
        return path_not_found;
    strcpy(deferred_erase, name);
    return 0;
}

ErrorCode device_information(Handle handle, uint16_t& information)
{
    host::at_dos_call();
    information = 0;
    if (handle > standard_error_handle)
        return win::file_of(handle) == nullptr && handle > last_standard_handle ? invalid_handle : 0;
    static const DWORD standard_handles[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    if (win32.get_file_type(GetStdHandle(standard_handles[handle])) == FILE_TYPE_CHAR)
        information |= device_is_character;
    return 0;
}

// Onto the name whose erase was deferred the result replaces the file in one step, taking over its
// attributes and security descriptor; any other rename never replaces a file.
ErrorCode rename_file(const char* old_name, const char* new_name)
{
    host::at_dos_call();
    win::write_console_log();
    win::WideName old_wide;
    win::WideName new_wide;
    if (!win::wide_name_of(old_name, old_wide) || !win::wide_name_of(new_name, new_wide))
        return path_not_found;
    if (!is_deferred(new_name)) {
        if (!win32.move_file(old_wide.text, new_wide.text, MOVEFILE_WRITE_THROUGH))
            return win::last_dos_error();
        return 0;
    }
    if (!full_name_of(new_wide.text, full_replaced) || !full_name_of(old_wide.text, full_replacement))
        return win::last_dos_error();
    if (!win32.replace_file(full_replaced, full_replacement, nullptr, 0, nullptr, nullptr)) {
        const DWORD error = GetLastError();
        if (error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION) {
            const ErrorCode code = replace_by_rename(full_replaced, full_replacement);
            if (code != 0)
                return code;
        } else if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT || error == ERROR_UNABLE_TO_REMOVE_REPLACED) {
            // The replaced file still bears its name, whichever step failed.
            return access_denied;
        } else {
            return win::dos_error_of(error);
        }
    }
    deferred_erase[0] = 0;
    return 0;
}

}
