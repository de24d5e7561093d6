// BREAKIN TICKS: stays resident and, on the TICKS-th timer tick (INT 1Ch) after the next program
// has put its own handler on 1Bh, raises INT 1Bh once, as a Ctrl-Break pressed at that moment.
#include "helpers/helper_text.h"
#include "platform/dos/io.h"
#include "platform/dos/start.h"

extern "C" {
extern uint8_t bss_end[];
uint32_t previous_tick_vector;
uint32_t break_vector_at_start;
uint16_t ticks_left;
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
    jne 2f
    pushw %ds
    pushl %eax
    xorw %ax, %ax
    movw %ax, %ds
    movl 0x6C, %eax
    cmpl %cs:break_vector_at_start, %eax
    popl %eax
    popw %ds
    je 2f
    decw %cs:ticks_left
    jnz 2f
    movb $1, %cs:break_raised
    int $0x1b
2:
    ljmpw *%cs:previous_tick_vector
)");

namespace {

constexpr uint8_t timer_tick_vector = 0x1C;
constexpr uint8_t ctrl_break_vector = 0x1B;
constexpr uint16_t keep_resident_function = 0x3100;
constexpr uint16_t paragraph = 16;

uint16_t offset_of_entry(void (*entry)())
{
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(entry));
}

}

void dos_program()
{
    ticks_left = command_word_number(1, 10, 0);
    if (ticks_left == 0)
        end_helper(false);
    break_vector_at_start = io::dos_get_vector(ctrl_break_vector);
    previous_tick_vector = io::dos_get_vector(timer_tick_vector);
    io::dos_set_vector(timer_tick_vector, io::code_segment(), offset_of_entry(break_in_tick));
    const uint16_t kept = static_cast<uint16_t>((reinterpret_cast<uintptr_t>(bss_end) + paragraph - 1) / paragraph);
    io::Registers registers{keep_resident_function, 0, 0, kept, 0, 0};
    io::dos_interrupt(registers);
    end_helper(false);
}
