#pragma once
// Target: ZELMOR.COM (platform/dos), 16-bit code for DOS on a 386 or later.
#include <stdint.h>

#include "platform/name_rules.h"

namespace platform {

// The longest path DOS takes; a longer one is refused, never cut.
constexpr uint16_t name_limit = 79;

// Counts the lines of a file: a DOS file holds at most 2^32 bytes, so at most as many lines.
using LineNumber = uint32_t;

// A path's folders end at a backslash or a drive's colon, and at a slash, which DOS's file calls
// take as a backslash.
constexpr bool ends_folder(uint8_t character)
{
    return character == '\\' || character == ':' || character == '/';
}

// DOS keeps names in upper case and finds them in any case.
constexpr NameCase name_case = NameCase::any;

// DOS cuts each part of a name to 8 + 3 characters: ~ZELMOR~X.TMP opens ~ZELMOR~.TMP.
constexpr NameParts name_parts = NameParts::cut_to_8_3;

}
