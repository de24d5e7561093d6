#pragma once
#include <stdint.h>

// The machine instructions of the DOS programs, each in one small inline function. gcc's 16-bit
// code takes ES to be DS and the stack to be SS:ESP, so an instruction sequence that loads ES or
// DS puts it back before gcc's code runs again.
namespace io {

// The registers a software interrupt takes and gives back.
struct Registers {
    uint16_t ax;
    uint16_t bx;
    uint16_t cx;
    uint16_t dx;
    uint16_t si;
    uint16_t di;
};

// INT 21h with DS = ES = the program's segment; true when DOS returns with the carry flag set.
inline bool dos_interrupt(Registers& r)
{
    bool carry;
    asm volatile("int $0x21"
                 : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si), "+D"(r.di), "=@ccc"(carry)
                 :
                 : "memory");
    return carry;
}

// INT 21h function 35h: the vector in ES:BX, as segment << 16 | offset.
inline uint32_t dos_get_vector(uint8_t vector)
{
    uint16_t ax = static_cast<uint16_t>(0x3500 | vector);
    uint16_t segment;
    uint16_t offset;
    asm volatile("pushw %%es\n\t"
                 "int $0x21\n\t"
                 "movw %%es, %1\n\t"
                 "popw %%es"
                 : "+a"(ax), "=d"(segment), "=b"(offset)
                 :
                 : "memory");
    return static_cast<uint32_t>(segment) << 16 | offset;
}

// INT 21h function 25h: DS:DX becomes the vector.
inline void dos_set_vector(uint8_t vector, uint16_t segment, uint16_t offset)
{
    uint16_t ax = static_cast<uint16_t>(0x2500 | vector);
    asm volatile("pushw %%ds\n\t"
                 "movw %2, %%ds\n\t"
                 "int $0x21\n\t"
                 "popw %%ds"
                 : "+a"(ax), "+d"(offset)
                 : "b"(segment)
                 : "memory");
}

// What function 25h does, done in the vector table at 0000h with interrupts off, for where DOS
// may not be called.
inline void set_vector_directly(uint8_t vector, uint32_t address)
{
    asm volatile("pushfw\n\t"
                 "cli\n\t"
                 "pushw %%es\n\t"
                 "xorw %%ax, %%ax\n\t"
                 "movw %%ax, %%es\n\t"
                 "movw %%dx, %%es:(%%bx)\n\t"
                 "movw %%cx, %%es:2(%%bx)\n\t"
                 "popw %%es\n\t"
                 "popfw"
                 :
                 : "b"(static_cast<uint16_t>(vector * 4)),
                   "d"(static_cast<uint16_t>(address)),
                   "c"(static_cast<uint16_t>(address >> 16))
                 : "ax", "memory");
}

// INT 21h function 4Ch: the end of the process.
[[noreturn]] inline void dos_terminate(uint8_t exit_status)
{
    asm volatile("int $0x21" : : "a"(static_cast<uint16_t>(0x4C00 | exit_status)) : "memory");
    __builtin_unreachable();
}

// INT 10h. Some BIOSes change BP, and function 1130h returns a pointer in ES:BP.
inline void video_interrupt(Registers& r)
{
    asm volatile("pushw %%es\n\t"
                 "pushl %%ebp\n\t"
                 "int $0x10\n\t"
                 "popl %%ebp\n\t"
                 "popw %%es"
                 : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si), "+D"(r.di)
                 :
                 : "memory");
}

// INT 16h; true when it returns with the zero flag set (function 01h: no key waiting).
inline bool keyboard_interrupt(Registers& r)
{
    bool zero;
    asm volatile("int $0x16" : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "=@ccz"(zero) : : "memory");
    return zero;
}

inline uint8_t in_byte(uint16_t port)
{
    uint8_t value;
    asm volatile("inb %1, %0" : "=a"(value) : "d"(port));
    return value;
}

inline void out_byte(uint16_t port, uint8_t value)
{
    asm volatile("outb %0, %1" : : "a"(value), "d"(port));
}

inline void out_word(uint16_t port, uint16_t value)
{
    asm volatile("outw %0, %1" : : "a"(value), "d"(port));
}

inline uint8_t far_read_byte(uint16_t segment, uint16_t offset)
{
    uint8_t value;
    asm volatile("pushw %%es\n\t"
                 "movw %1, %%es\n\t"
                 "movb %%es:(%2), %0\n\t"
                 "popw %%es"
                 : "=q"(value)
                 : "r"(segment), "b"(offset)
                 : "memory");
    return value;
}

inline uint16_t far_read_word(uint16_t segment, uint16_t offset)
{
    uint16_t value;
    asm volatile("pushw %%es\n\t"
                 "movw %1, %%es\n\t"
                 "movw %%es:(%2), %0\n\t"
                 "popw %%es"
                 : "=r"(value)
                 : "r"(segment), "b"(offset)
                 : "memory");
    return value;
}

// DS points at the far bytes for the string move; ES is already the program's own segment.
inline void far_read_bytes(uint16_t segment, uint16_t offset, uint8_t* into, uint16_t count)
{
    asm volatile("pushw %%ds\n\t"
                 "movw %3, %%ds\n\t"
                 "rep movsb\n\t"
                 "popw %%ds"
                 : "+S"(offset), "+D"(into), "+c"(count)
                 : "r"(segment)
                 : "memory");
}

inline void far_write_byte(uint16_t segment, uint16_t offset, uint8_t value)
{
    asm volatile("pushw %%es\n\t"
                 "movw %0, %%es\n\t"
                 "movb %2, %%es:(%1)\n\t"
                 "popw %%es"
                 :
                 : "r"(segment), "b"(offset), "q"(value)
                 : "memory");
}

inline void far_write_word(uint16_t segment, uint16_t offset, uint16_t value)
{
    asm volatile("pushw %%es\n\t"
                 "movw %0, %%es\n\t"
                 "movw %2, %%es:(%1)\n\t"
                 "popw %%es"
                 :
                 : "r"(segment), "b"(offset), "r"(value)
                 : "memory");
}

inline uint16_t code_segment()
{
    uint16_t segment;
    asm("movw %%cs, %0" : "=r"(segment));
    return segment;
}

}
