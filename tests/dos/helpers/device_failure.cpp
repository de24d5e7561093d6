// DEVFAIL FUNCTION CALL NUMBER: stays resident on INT 21h and makes the CALL-th call of DOS
// function FUNCTION (hexadecimal) meet a device failure with critical-error number NUMBER, as DOS
// does: it raises INT 24h and, when the handler answers 3 (fail), fails the call with 83.
// Any other answer lets DOS carry the call out. It acts once.
#include "helpers/helper_text.h"
#include "helpers/resident.h"
#include "platform/dos/io.h"
#include "platform/dos/start.h"

extern "C" {
uint32_t previous_dos_vector;
uint8_t failing_function;
uint16_t calls_left;
uint16_t error_number;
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
    decw %cs:calls_left
    jnz 2f
    pushw %ax
    pushw %di
    movw %cs:error_number, %di
    movw $0x3802, %ax
    int $0x24
    cmpb $3, %al
    popw %di
    popw %ax
    jne 2f
    movw $83, %ax
    stc
    sti
    lretw $2
2:
    ljmpw *%cs:previous_dos_vector
)");

namespace {

constexpr uint8_t dos_vector = 0x21;

}

void dos_program()
{
    failing_function = static_cast<uint8_t>(command_word_number(1, 16, 0));
    const uint16_t call = command_word_number(2, 10, 0);
    error_number = command_word_number(3, 10, 0);
    if (failing_function == 0 || call == 0)
        end_helper(false);
    hook_vector(dos_vector, device_failure_dos_call, previous_dos_vector);
    calls_left = call;
    stay_resident();
}
