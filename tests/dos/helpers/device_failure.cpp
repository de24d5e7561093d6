// DEVFAIL FUNCTION CALL NUMBER [ALLOWED]: stays resident on INT 21h and makes the CALL-th call of
// DOS function FUNCTION (hexadecimal) made while 24h holds another handler than at its start (the
// next program's own, not the shell's) meet a device failure with critical-error number NUMBER, as
// DOS 3.1 and later do: it raises INT 24h with ALLOWED (hexadecimal, 38h when not given: fail,
// retry and ignore) in AH and, when the handler answers 3 (fail) and AH bit 3 allowed it, fails
// the call with 83. An answer of 2 (abort), or 3 where fail was not allowed, ends the program as
// DOS does, with status 0 and no stop sequence of its own. Any other answer lets DOS carry the
// call out. It acts once.
#include "helpers/helper_text.h"
#include "helpers/resident.h"
#include "platform/dos/io.h"
#include "platform/dos/start.h"

extern "C" {
uint32_t previous_dos_vector;
uint8_t failing_function;
uint16_t calls_left;
uint16_t error_number;
uint8_t allowed_answers;
uint32_t critical_error_vector_at_start;
void device_failure_dos_call();
}

// DOS hands the critical-error handler the failure's number in DI and, in AH, what it may
// answer: 38h allows fail, retry and ignore. A failed call returns with the carry flag set and
// with interrupts enabled, as the caller had them.
asm(R"(
    .section .text.device_failure_dos_call,"ax",@progbits
    .globl device_failure_dos_call
device_failure_dos_call:
    cmpw $0, %cs:calls_left
    je 2f
    cmpb %cs:failing_function, %ah
    jne 2f
    pushw %ds
    pushl %eax
    xorw %ax, %ax
    movw %ax, %ds
    movl 0x90, %eax
    cmpl %cs:critical_error_vector_at_start, %eax
    popl %eax
    popw %ds
    je 2f
    decw %cs:calls_left
    jnz 2f
    pushw %ax
    pushw %di
    movw %cs:error_number, %di
    movb %cs:allowed_answers, %ah
    movb $2, %al
    int $0x24
    cmpb $2, %al
    je 3f
    cmpb $3, %al
    popw %di
    popw %ax
    jne 2f
    testb $0x08, %cs:allowed_answers
    jz 4f
    movw $83, %ax
    stc
    sti
    lretw $2
2:
    ljmpw *%cs:previous_dos_vector
3:
    popw %di
    popw %ax
4:
    movw $0x4C00, %ax
    jmp 2b
)");

namespace {

constexpr uint8_t dos_vector = 0x21;

}

void dos_program()
{
    failing_function = static_cast<uint8_t>(command_word_number(1, 16, 0));
    const uint16_t call = command_word_number(2, 10, 0);
    error_number = command_word_number(3, 10, 0);
    allowed_answers = static_cast<uint8_t>(command_word_number(4, 16, 0x38));
    if (failing_function == 0 || call == 0)
        end_helper(false);
    constexpr uint8_t critical_error_vector = 0x24;
    critical_error_vector_at_start = io::dos_get_vector(critical_error_vector);
    hook_vector(dos_vector, device_failure_dos_call, previous_dos_vector);
    calls_left = call;
    stay_resident();
}
