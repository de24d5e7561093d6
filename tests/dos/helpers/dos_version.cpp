// DOSVER MAJOR MINOR: stays resident on INT 21h and answers function 30h with that DOS version
// (AL major, AH minor), as an older DOS would. Every other call goes on to DOS.
#include "helpers/helper_text.h"
#include "helpers/resident.h"
#include "platform/dos/io.h"
#include "platform/dos/start.h"

extern "C" {
uint32_t previous_dos_vector;
uint16_t version_answer;
void dos_version_call();
}

asm(R"(
    .section .text.dos_version_call,"ax",@progbits
    .globl dos_version_call
dos_version_call:
    cmpb $0x30, %ah
    jne 1f
    movw %cs:version_answer, %ax
    xorw %bx, %bx
    xorw %cx, %cx
    iretw
1:
    ljmpw *%cs:previous_dos_vector
)");

void dos_program()
{
    constexpr uint8_t dos_vector = 0x21;
    const uint16_t major = command_word_number(1, 10, 0);
    const uint16_t minor = command_word_number(2, 10, 0);
    if (major == 0)
        end_helper(false);
    version_answer = static_cast<uint16_t>(minor << 8 | major);
    hook_vector(dos_vector, dos_version_call, previous_dos_vector);
    stay_resident();
}
