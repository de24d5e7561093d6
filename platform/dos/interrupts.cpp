// The vectors through DOS's functions 35h and 25h; the program's own entries are its stubs.
#include "platform/interrupts.h"

#include "platform/dos/dos_call.h"
#include "platform/dos/handler_stubs.h"
#include "platform/dos/io.h"

namespace {

// The stub of each vector, indexed by Vector.
void (*const own_entries[interrupts::vector_count])() = {ctrl_break_stub, ctrl_c_exit_stub, critical_error_stub};

}

namespace interrupts {

Address get_vector(Vector vector)
{
    return io::dos_get_vector(number_of(vector));
}

void set_vector(Vector vector, Address address)
{
    if (dos::inside_critical_error) {
        io::set_vector_directly(number_of(vector), address);
        return;
    }
    io::dos_set_vector(number_of(vector), static_cast<uint16_t>(address >> 16), static_cast<uint16_t>(address));
}

Address own_handler(Vector vector)
{
    const void* entry = reinterpret_cast<const void*>(own_entries[index_of(vector)]);
    return static_cast<Address>(io::code_segment()) << 16 | dos::offset_of(entry);
}

}
