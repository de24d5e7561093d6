#pragma once
#include <stdint.h>

// The interrupt vectors the program takes over while it runs, read and set as with DOS's
// functions 35h and 25h.
namespace interrupts {

// The vectors taken over, in the order they are put back: 1Bh first (console/interrupt_setup.cpp
// tells why). A Vector is an index into the tables below.
enum class Vector : uint8_t { ctrl_break, ctrl_c_exit, critical_error };
constexpr uint8_t vector_count = 3;

// Each vector's interrupt number, indexed by Vector.
constexpr uint8_t vector_numbers[vector_count] = {0x1B, 0x23, 0x24};

constexpr uint8_t index_of(Vector vector)
{
    return static_cast<uint8_t>(vector);
}

constexpr Vector vector_at(uint8_t index)
{
    return static_cast<Vector>(index);
}

constexpr uint8_t number_of(Vector vector)
{
    return vector_numbers[index_of(vector)];
}

// What a vector holds: segment and offset on DOS, an opaque entry on a host.
using Address = uint32_t;

Address get_vector(Vector vector);                // 35h
void set_vector(Vector vector, Address address);  // 25h

// The entry of this program's own handler for a vector: a platform stub that calls the core's
// handler for it (platform/interrupt_handlers.h).
Address own_handler(Vector vector);

}
