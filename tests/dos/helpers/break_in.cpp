// BREAKIN TICKS [VECTOR]: stays resident and, on the TICKS-th timer tick (INT 1Ch) after the next
// program has put its own handler on 1Bh, raises INT 1Bh once, as a Ctrl-Break pressed at that
// moment. With VECTOR 23 it raises INT 23h instead, as DOS does on a Ctrl-C; a handler there ends
// the program and never returns, so the timer interrupt is acknowledged first.
#include "helpers/helper_text.h"
#include "helpers/resident.h"
#include "platform/dos/io.h"
#include "platform/dos/start.h"

extern "C" {
uint32_t previous_tick_vector;
uint32_t break_vector_at_start;
uint16_t ticks_left;
uint8_t raise_ctrl_c_exit;
uint8_t break_raised;
void break_in_tick();
}

// Runs inside the BIOS's timer interrupt on its stack, with DS unknown: every access is through
// CS, and every register it uses is saved.
asm(R"(
    .section .text.break_in_tick,"ax",@progbits
    .globl break_in_tick
break_in_tick:
    cmpb $0, %cs:break_raised
    jne 3f
    pushw %ds
    pushl %eax
    xorw %ax, %ax
    movw %ax, %ds
    movl 0x6C, %eax
    cmpl %cs:break_vector_at_start, %eax
    popl %eax
    popw %ds
    je 3f
    decw %cs:ticks_left
    jnz 3f
    movb $1, %cs:break_raised
    cmpb $0, %cs:raise_ctrl_c_exit
    jne 2f
    int $0x1b
    jmp 3f
2:
    movb $0x20, %al
    outb %al, $0x20
    int $0x23
3:
    ljmpw *%cs:previous_tick_vector
)");

namespace {

constexpr uint8_t timer_tick_vector = 0x1C;
constexpr uint8_t ctrl_break_vector = 0x1B;
constexpr uint16_t ctrl_c_exit_vector = 0x23;

}

void dos_program()
{
    ticks_left = command_word_number(1, 10, 0);
    if (ticks_left == 0)
        end_helper(false);
    raise_ctrl_c_exit = command_word_number(2, 16, ctrl_break_vector) == ctrl_c_exit_vector;
    break_vector_at_start = io::dos_get_vector(ctrl_break_vector);
    hook_vector(timer_tick_vector, break_in_tick, previous_tick_vector);
    stay_resident();
}
