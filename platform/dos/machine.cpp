// Memory outside the program's segment and the I/O ports, for the console's direct screen output.
#include "platform/machine.h"

#include "platform/dos/io.h"

namespace machine {

void read_bytes(uint16_t segment, uint16_t offset, uint8_t* into, uint16_t count)
{
    io::far_read_bytes(segment, offset, into, count);
}

void write_word(uint16_t segment, uint16_t offset, uint16_t value)
{
    io::far_write_word(segment, offset, value);
}

void write_cells(uint16_t segment, uint16_t offset, const uint8_t* characters, uint8_t attribute, uint16_t count)
{
    // The character is the low byte and the attribute the high one: 41h with attribute 07h is
    // stored as 0741h, two bytes after the cell before.
    for (uint16_t i = 0; i < count; ++i)
        io::far_write_word(
            segment, static_cast<uint16_t>(offset + 2 * i), static_cast<uint16_t>(characters[i] | attribute << 8));
}

uint8_t in_byte(uint16_t port)
{
    return io::in_byte(port);
}

void out_byte(uint16_t port, uint8_t value)
{
    io::out_byte(port, value);
}

void out_words(uint16_t port, const uint16_t* words, uint16_t count)
{
    // The port stays the same: an 8-bit adapter gets each word's low byte there and its high byte
    // at port + 1.
    for (uint16_t i = 0; i < count; ++i)
        io::out_word(port, words[i]);
}

void disable_interrupts()
{
    asm volatile("cli" : : : "memory");
}

void enable_interrupts()
{
    // Turns interrupts on whatever their state before disable_interrupts, so such pairs do not
    // nest.
    asm volatile("sti" : : : "memory");
}

}
