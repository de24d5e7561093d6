#pragma once

#include "textfile/short_string.h"
#include "textfile/text_file.h"

// Writes a line that begins with "[" as "[" number "]", the number read from its first six
// characters, or drops it when they hold no number.
void rewrite_section_marker(ByteView line, TextFile& temporary);
