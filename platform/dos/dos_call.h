#pragma once
#include <stdint.h>

#include "platform/dos/io.h"
#include "platform/dos_services.h"

namespace dos {

// True while the critical-error handler runs: DOS then takes only its functions up to 0Ch, 30h
// and 59h, so vectors are set in the vector table itself.
extern bool inside_critical_error;

// An INT 21h function that reports failure through the carry flag: 0, or DOS's error number.
// When the program's critical-error handler failed the call, its code takes the place of the
// error number DOS gives for that (fail_on_critical_error).
[[nodiscard]] ErrorCode call_dos(io::Registers& registers);

// The offset of a byte in the program's own segment, as DOS takes it in DX or DI.
inline uint16_t offset_of(const void* address)
{
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(address));
}

}

// Entered from the critical-error stub on its own stack with the DI and AX that DOS handed over:
// DI's low byte is the critical-error number, AH tells which answers DOS takes. It leaves the
// answer for the stub in critical_error_answer. DOS's below 3.1, whose answers differ, are
// refused at start.
extern "C" {
extern uint8_t critical_error_answer;
void critical_error_entry(uint16_t di, uint16_t ax);
}
