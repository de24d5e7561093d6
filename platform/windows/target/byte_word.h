#pragma once
// Target: zelmor.exe (platform/windows), a 64-bit Windows console program.
#include <stdint.h>

#include "platform/swar_word.h"

namespace platform {

// The word the text files' byte loops take at a time: eight bytes in a general register.
using ByteWord = SwarWord<uint64_t>;

}
