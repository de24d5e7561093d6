#pragma once
#include <stdint.h>

namespace platform {

// The longest file name this host's file services take; a longer one is refused, never cut.
constexpr uint16_t name_limit = 255;

}
