#pragma once
#include <stdint.h>

#include "platform/byte_view.h"

// The DOS file and process services the program uses. Every call that can fail returns DOS's own
// error number (0 for success); a device failure returns the code chosen by whatever handler the
// critical-error vector holds.
namespace dos {

using Handle = uint16_t;
using ErrorCode = uint16_t;

enum class Access : uint8_t { read_only = 0 };

// A file is created with attribute 0.
[[nodiscard]] ErrorCode create_file(const char* name, Handle& handle);               // 3Ch
[[nodiscard]] ErrorCode open_file(const char* name, Access access, Handle& handle);  // 3Dh
[[nodiscard]] ErrorCode close_file(Handle handle);                                   // 3Eh
// 3Fh: up to count bytes into buffer. bytes is where they lie afterwards: buffer, or a buffer of the
// platform's own that held them already, and then up to UINT16_MAX of them; they stay there until
// the next call for the handle.
[[nodiscard]] ErrorCode read_file(Handle handle, uint8_t* buffer, uint16_t count, uint8_t*& bytes, uint16_t& done);
// Room a platform lends for the next writes of a handle; start is null when it lends none.
struct LentRoom {
    uint8_t* start;
    uint16_t size;  // bytes from start on, at least lent_room_size
    // The platform's count of the bytes taken into its room. A writer that adds to it the number
    // of bytes it put from start on hands them over as a call would: they are written, and the
    // room left begins after them. It is never added to beyond size, and the platform reads it
    // only in its own calls, so a writer may raise it as often as it likes.
    uint32_t* taken;
};

// 40h: count bytes from buffer. room is where the caller may put its next bytes: none, or room of
// the platform's own that the next call for the handle takes where its bytes lie, without a copy
// (none after a failure too). Lent room ends at the next call for the handle.
[[nodiscard]] ErrorCode write_file(Handle handle, const uint8_t* buffer, uint16_t count, uint16_t& done,
                                   LentRoom& room);
// 41h. A platform may defer the removal of the name into the rename that next names it as its
// new name, so that the name is never missing; it must still check here everything that would
// make the erase fail (a missing file or path, a directory, a read-only file, a folder that may
// not be written) and return that code here, not at the rename.
[[nodiscard]] ErrorCode delete_file(const char* name);
[[nodiscard]] ErrorCode device_information(Handle handle, uint16_t& information);  // 44h/00h
// 56h. Never onto a name that exists, but for the name whose erase was deferred: that file is
// replaced in the same step.
[[nodiscard]] ErrorCode rename_file(const char* old_name, const char* new_name);

// The room a platform lends for writes holds at least this many bytes: two of a text file's
// blocks, so that the writes between two calls are more than one block's.
constexpr uint16_t lent_room_size = 256;

// The standard handles, open for the whole process: input, output, error, auxiliary, printer.
constexpr Handle standard_error_handle = 2;
constexpr Handle last_standard_handle = 4;

// Bit 7 of the device information word: the handle is a character device.
constexpr uint16_t device_is_character = 0x0080;

void direct_console_output(uint8_t character);     // 06h
[[noreturn]] void terminate(uint8_t exit_status);  // 4Ch

// The n-th word (n from 1) of the command line the program was started with; empty when there
// are fewer words.
ByteView command_word(uint16_t n);

}

namespace dos {

// DOS's error numbers that the program itself produces or looks at.
constexpr ErrorCode file_not_found = 2;
constexpr ErrorCode path_not_found = 3;
constexpr ErrorCode too_many_open_files = 4;
constexpr ErrorCode access_denied = 5;
constexpr ErrorCode invalid_handle = 6;
constexpr ErrorCode not_same_device = 17;
constexpr ErrorCode sharing_violation = 32;
// What a call returns whose critical error was failed by the handler (3.1 and later).
constexpr ErrorCode fail_on_critical_error = 83;

}
