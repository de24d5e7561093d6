#pragma once
#include <stdint.h>

#include "textfile/short_string.h"
#include "textfile/text_file.h"

// The longest line the result keeps.
constexpr uint8_t longest_line = 65;

// Decides what becomes of one line read: dropped, copied without its trailing blanks, reported
// on the console as too long, or rewritten as a section marker. The line is a view of it where
// it was read, trimmed of its trailing blanks by the view alone. The temporary file's write
// position is put's, taken with temporary.begin_put and given back to it with end_put.
void apply_line_rules(ByteView line, platform::LineNumber line_number, TextFile& temporary, LinePut& put,
                      TextFile& console);
