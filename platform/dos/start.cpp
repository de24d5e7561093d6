// The start of every .COM program built here. DOS enters at 0100h with CS = DS = ES = SS and
// SP = FFFEh, but guarantees neither the high half of ESP (through which gcc's code addresses
// the stack) nor zero bytes in .bss.
#include "platform/dos/start.h"

asm(R"(
    .section .text.start,"ax",@progbits
    .globl _start
_start:
    movzwl %sp, %esp
    cld
    jmp start_program
)");

extern "C" {

extern uint8_t bss_start[];
extern uint8_t bss_end[];
using Constructor = void (*)();
extern Constructor init_array_start[];
extern Constructor init_array_end[];

[[noreturn, gnu::used]] void start_program()
{
    for (uint8_t* byte = bss_start; byte < bss_end; ++byte)
        *byte = 0;
    for (Constructor* constructor = init_array_start; constructor < init_array_end; ++constructor)
        (*constructor)();
    dos_program();
}
}
