// DOS's file services through INT 21h, with DOS's own error numbers.
#include "platform/dos/dos_call.h"
#include "platform/dos_services.h"

namespace {

constexpr uint16_t create_function = 0x3C00;
constexpr uint16_t open_function = 0x3D00;
constexpr uint16_t close_function = 0x3E00;
constexpr uint16_t read_function = 0x3F00;
constexpr uint16_t write_function = 0x4000;
constexpr uint16_t delete_function = 0x4100;
constexpr uint16_t device_information_function = 0x4400;
constexpr uint16_t rename_function = 0x5600;
constexpr uint16_t normal_attribute = 0;

}

namespace dos {

// DOS empties an existing file of this name instead of failing. The handle is written only on
// success, so after a failure the caller's variable keeps its old value.
ErrorCode create_file(const char* name, Handle& handle)
{
    io::Registers registers{create_function, 0, normal_attribute, offset_of(name), 0, 0};
    const ErrorCode code = call_dos(registers);
    if (code == 0)
        handle = registers.ax;
    return code;
}

ErrorCode open_file(const char* name, Access access, Handle& handle)
{
    // The access mode goes into AL, which open_function leaves zero.
    io::Registers registers{
        static_cast<uint16_t>(open_function | static_cast<uint8_t>(access)), 0, 0, offset_of(name), 0, 0};
    const ErrorCode code = call_dos(registers);
    if (code == 0)
        handle = registers.ax;
    return code;
}

ErrorCode close_file(Handle handle)
{
    io::Registers registers{close_function, handle, 0, 0, 0, 0};
    return call_dos(registers);
}

// Success with done below count is possible, and done 0 for a nonzero count means the end of the
// file.
ErrorCode read_file(Handle handle, uint8_t* buffer, uint16_t count, uint8_t*& bytes, uint16_t& done)
{
    bytes = buffer;
    io::Registers registers{read_function, handle, count, offset_of(buffer), 0, 0};
    const ErrorCode code = call_dos(registers);
    // After a failure AX holds an error number, which must not pass for a byte count.
    done = code == 0 ? registers.ax : 0;
    return code;
}

// DOS lends no room: the caller's bytes stay in its own buffer.
ErrorCode write_file(Handle handle, const uint8_t* buffer, uint16_t count, uint16_t& done, LentRoom& room)
{
    room.start = nullptr;
    // A full disk is no error to DOS: the code is 0 and done is below count, so callers have to
    // compare the two. A count of 0 cuts or extends the file to the current position.
    io::Registers registers{write_function, handle, count, offset_of(buffer), 0, 0};
    const ErrorCode code = call_dos(registers);
    done = code == 0 ? registers.ax : 0;
    return code;
}

ErrorCode delete_file(const char* name)
{
    io::Registers registers{delete_function, 0, 0, offset_of(name), 0, 0};
    return call_dos(registers);
}

ErrorCode device_information(Handle handle, uint16_t& information)
{
    io::Registers registers{device_information_function, handle, 0, 0, 0, 0};
    const ErrorCode code = call_dos(registers);
    // DX carries the information word; its bit 7 tells a character device from a disk file.
    information = code == 0 ? registers.dx : 0;
    return code;
}

ErrorCode rename_file(const char* old_name, const char* new_name)
{
    // DX points at the old name and DI at the new one. DOS refuses a new name that already exists,
    // so the input has to be erased before the temporary file can take its name.
    io::Registers registers{rename_function, 0, 0, offset_of(old_name), 0, offset_of(new_name)};
    return call_dos(registers);
}

}
