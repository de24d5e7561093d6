#pragma once
#include <stdint.h>

// The program segment prefix that DOS puts before a .COM program, at offset 0 of its segment.
extern "C" const uint8_t program_segment_prefix[256];

// What the start-up calls once the stack is set, .bss is zero and the constructors have run:
// each program built with this start-up defines it.
[[noreturn]] void dos_program();
