#pragma once
#include <stdint.h>

// The interrupt vectors the program takes over while it runs, read and set as with DOS's
// functions 35h and 25h.
namespace interrupts {

enum class Vector : uint8_t { ctrl_break = 0x1B, ctrl_c_exit = 0x23, critical_error = 0x24 };

// What a vector holds: segment and offset on DOS, an opaque entry on a host.
using Address = uint32_t;

Address get_vector(Vector vector);                // 35h
void set_vector(Vector vector, Address address);  // 25h

// The entry of this program's own handler for a vector: a platform stub that calls the core's
// handler for it (console/interrupt_handlers.h).
Address own_handler(Vector vector);

}
