#pragma once
#include <stdint.h>

#include "platform/dos.h"
#include "platform/dos/io.h"

namespace dos {

// An INT 21h function that reports failure through the carry flag: 0, or DOS's error number.
// When the program's critical-error handler failed the call, its code takes the place of the
// error number DOS gives for that (83).
ErrorCode call_dos(io::Registers& registers);

// The offset of a byte in the program's own segment, as DOS takes it in DX or DI.
inline uint16_t offset_of(const void* address)
{
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(address));
}

}

// Entered from the critical-error stub on its own stack with the DI that DOS handed over, whose
// low byte is the critical-error number.
extern "C" void critical_error_entry(uint16_t di);
