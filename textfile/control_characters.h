#pragma once
#include <stdint.h>

// The control characters that end lines and text, as the files and the screen both know them.
constexpr uint8_t carriage_return = 0x0D;
constexpr uint8_t line_feed = 0x0A;
constexpr uint8_t end_of_text = 0x1A;  // Ctrl-Z
