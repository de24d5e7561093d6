#pragma once
#include <stdint.h>

namespace host {

// The PC font's glyph for each character code, as UTF-8: code page 437, with the pictures of the
// control codes, a blank for 00h and a no-break space for FFh. Each is one terminal cell wide.
const char* glyph_of(uint8_t code);

}
