#pragma once
#include <stdint.h>

namespace platform {

// The longest path DOS takes; a longer one is refused, never cut.
constexpr uint16_t name_limit = 79;

}
