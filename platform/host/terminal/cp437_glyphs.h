#pragma once
#include <stddef.h>
#include <stdint.h>

namespace host {

// The PC font's glyph for each character code, as UTF-8: code page 437, with the pictures of the
// control codes, a blank for 00h and a no-break space for FFh. Each is one terminal cell wide.
const char* glyph_of(uint8_t code);

// The most bytes a glyph takes.
constexpr uint16_t longest_glyph = 3;

// Puts the glyphs of count characters one after the other into shown, which has room for
// longest_glyph bytes each; gives the number of bytes put.
size_t put_glyphs(const uint8_t* characters, size_t count, uint8_t* shown);

}
