// KEYAT FUNCTION CALL [PUT|RAISE]: stays resident on INT 21h and holds the CALL-th call of DOS function
// FUNCTION (hexadecimal), counted from the shell's next program start (4Bh), until a real key has
// come: it writes "K" to the
// debug port E9h for the emulator's driver to send the key, then waits, interrupts on, until the
// keyboard has interrupted and three timer ticks have passed (ten seconds at most). With PUT it
// puts a Ctrl-C (2E03h) in the BIOS keyboard buffer instead, as if typed just then. With RAISE it
// acts as a DOS that checks for Ctrl-C on entry to that call and finds one: it raises INT 23h and,
// when the handler returns with RETF and the carry flag set, ends the program (4Ch). It acts once.
#include "helpers/helper_text.h"
#include "helpers/resident.h"
#include "platform/dos/io.h"
#include "platform/dos/start.h"
#include "platform/dos_services.h"

extern "C" {
uint32_t previous_dos_vector;
uint32_t previous_keyboard_vector;
uint8_t held_function;
uint16_t calls_left;
uint8_t key_mode;  // 0 wait for a real key, 1 put a Ctrl-C, 2 raise INT 23h
uint8_t armed;
uint16_t stack_before_raise;
uint16_t flags_after_raise;
uint16_t keyboard_interrupts;
void key_at_dos_call();
void key_at_keyboard_interrupt();
}

asm(R"(
    .section .text.key_at_keyboard_interrupt,"ax",@progbits
    .globl key_at_keyboard_interrupt
key_at_keyboard_interrupt:
    incw %cs:keyboard_interrupts
    ljmpw *%cs:previous_keyboard_vector

    .section .text.key_at_dos_call,"ax",@progbits
    .globl key_at_dos_call
key_at_dos_call:
    cmpb $0x4B, %ah
    jne 0f
    movb $1, %cs:armed
0:
    cmpb $0, %cs:armed
    je 9f
    cmpw $0, %cs:calls_left
    je 9f
    cmpb %cs:held_function, %ah
    jne 9f
    decw %cs:calls_left
    jnz 9f
    cmpb $2, %cs:key_mode
    jne 4f
    movw %sp, %cs:stack_before_raise
    int $0x23
    pushfw
    popw %cs:flags_after_raise
    cmpw %cs:stack_before_raise, %sp
    je 9f
    addw $2, %sp
    testb $1, %cs:flags_after_raise
    jz 9f
    movw $0x4C00, %ax
    jmp 9f
4:
    pushw %ds
    pushw %ax
    pushw %bx
    pushw %cx
    xorw %ax, %ax
    movw %ax, %ds
    cmpb $0, %cs:key_mode
    je 1f
    movb $0x05, %ah
    movw $0x2E03, %cx
    int $0x16
    jmp 8f
1:
    movw $0, %cs:keyboard_interrupts
    movb $'K', %al
    outb %al, $0xE9
    sti
    movw 0x46C, %bx
2:
    hlt
    movw 0x46C, %cx
    subw %bx, %cx
    cmpw $182, %cx
    jae 8f
    cmpw $0, %cs:keyboard_interrupts
    je 2b
    movw 0x46C, %bx
3:
    hlt
    movw 0x46C, %cx
    subw %bx, %cx
    cmpw $3, %cx
    jb 3b
8:
    popw %cx
    popw %bx
    popw %ax
    popw %ds
9:
    ljmpw *%cs:previous_dos_vector
)");

namespace {

constexpr uint8_t dos_vector = 0x21;
constexpr uint8_t keyboard_vector = 0x09;

bool word_is(uint16_t n, const char* lower_case)
{
    const ByteView word = dos::command_word(n);
    uint16_t i = 0;
    for (; lower_case[i] != 0; ++i) {
        if (i >= word.length || (word.data[i] | 0x20) != lower_case[i])
            return false;
    }
    return i == word.length;
}

}

void dos_program()
{
    held_function = static_cast<uint8_t>(command_word_number(1, 16, 0));
    const uint16_t call = command_word_number(2, 10, 0);
    if (held_function == 0 || call == 0)
        end_helper(false);
    key_mode = word_is(3, "put") ? 1 : word_is(3, "raise") ? 2 : 0;
    hook_vector(keyboard_vector, key_at_keyboard_interrupt, previous_keyboard_vector);
    hook_vector(dos_vector, key_at_dos_call, previous_dos_vector);
    calls_left = call;
    stay_resident();
}
