#pragma once
#include <stdint.h>

// For the helpers that stay in memory with a handler on a vector after they end.

// Puts entry on the vector, keeping what it held in previous (segment << 16 | offset).
void hook_vector(uint8_t vector, void (*entry)(), uint32_t& previous);

// Ends the helper and keeps its whole image, .bss included, in memory (DOS function 31h).
[[noreturn]] void stay_resident();
