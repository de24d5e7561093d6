// The vectors through DOS's functions 35h and 25h; the program's own entries are its stubs.
#include "platform/interrupts.h"

#include "platform/dos/dos_call.h"
#include "platform/dos/handler_stubs.h"
#include "platform/dos/io.h"

namespace interrupts {

Address get_vector(Vector vector)
{
    return io::dos_get_vector(static_cast<uint8_t>(vector));
}

void set_vector(Vector vector, Address address)
{
    if (dos::inside_critical_error) {
        io::set_vector_directly(static_cast<uint8_t>(vector), address);
        return;
    }
    io::dos_set_vector(
        static_cast<uint8_t>(vector), static_cast<uint16_t>(address >> 16), static_cast<uint16_t>(address));
}

Address own_handler(Vector vector)
{
    void (*entry)() = critical_error_stub;
    if (vector == Vector::ctrl_break)
        entry = ctrl_break_stub;
    else if (vector == Vector::ctrl_c_exit)
        entry = ctrl_c_exit_stub;
    return static_cast<Address>(io::code_segment()) << 16 | dos::offset_of(reinterpret_cast<const void*>(entry));
}

}
