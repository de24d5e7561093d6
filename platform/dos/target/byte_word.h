#pragma once
// Target: ZELMOR.COM (platform/dos), 16-bit code for DOS on a 386 or later.
#include <stdint.h>

#include "platform/swar_word.h"

namespace platform {

// The word the text files' byte loops take at a time: a 386's general register.
using ByteWord = SwarWord<uint32_t>;

}
