#pragma once
#include <stdint.h>

namespace platform {

// The longest file name this host's file services take; a longer one is refused, never cut.
constexpr uint16_t name_limit = 255;

// Counts the lines of a file: a file here may hold more lines than a 32-bit counter reaches.
using LineNumber = uint64_t;

}
