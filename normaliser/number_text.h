#pragma once
#include <stdint.h>

#include "textfile/short_string.h"

struct ParsedNumber {
    int32_t value;
    int16_t error_position;  // 0 when the whole text is a number, else where reading stopped (from 1)
};

// Reads optional leading blanks, an optional sign, then decimal digits or "$" and hexadecimal
// digits, and nothing after them.
ParsedNumber parse_long(ByteView text);

inline ParsedNumber parse_long(const ShortString& text)
{
    return parse_long(text.view());
}
