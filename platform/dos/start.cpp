// The start of every .COM program built here. DOS enters at 0100h with CS = DS = ES = SS and
// SP = FFFEh, on any processor, but guarantees neither the high half of ESP (through which gcc's
// code addresses the stack) nor zero bytes in .bss.
#include "platform/dos/start.h"

// The processor test comes first and uses only 8086 instructions: FLAGS bits 12 to 15 cannot be
// cleared on an 8086 or 80186 and cannot be set on an 80286 in real mode. Below a 386 the program
// says so on standard error and ends with status 1, having changed nothing.
asm(R"(
    .section .text.start,"ax",@progbits
    .code16
    .globl _start
_start:
    pushfw
    pushfw
    popw %ax
    andw $0x0FFF, %ax
    pushw %ax
    popfw
    pushfw
    popw %ax
    andw $0xF000, %ax
    cmpw $0xF000, %ax
    je 1f
    movw $0xF000, %ax
    pushw %ax
    popfw
    pushfw
    popw %ax
    testw $0xF000, %ax
    jz 1f
    popfw
    .code16gcc
    movzwl %sp, %esp
    cld
    jmp start_program
    .code16
1:
    movb $0x40, %ah
    movw $2, %bx
    movw $processor_message_end - processor_message, %cx
    movw $processor_message, %dx
    int $0x21
    movw $0x4C01, %ax
    int $0x21
processor_message:
    .ascii "This program needs a 386 or later processor.\r\n"
processor_message_end:
    .code16gcc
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
