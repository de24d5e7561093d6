#pragma once
#include <stdint.h>

namespace platform {

// The longest path DOS takes; a longer one is refused, never cut.
constexpr uint16_t name_limit = 79;

// Counts the lines of a file: a DOS file holds at most 2^32 bytes, so at most as many lines.
using LineNumber = uint32_t;

}
