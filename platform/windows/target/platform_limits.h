#pragma once
// Target: zelmor.exe (platform/windows), a 64-bit Windows console program.
#include <stdint.h>

#include "platform/name_rules.h"

namespace platform {

// The longest name Windows takes here, in the bytes the program keeps of it (UTF-8); a longer one
// is refused, never cut.
constexpr uint16_t name_limit = 255;

// Counts the lines of a file: a file here may hold more lines than a 32-bit counter reaches.
using LineNumber = uint64_t;

// A path's folders end at a backslash or a drive's colon, and at a slash, which Windows takes as a
// backslash.
constexpr bool ends_folder(uint8_t character)
{
    return character == '\\' || character == ':' || character == '/';
}

// Windows keeps the case of a name and finds it in any case.
constexpr NameCase name_case = NameCase::any;

// Names are long and kept whole. A spelling Windows takes for the temporary file's own name (a
// dot or a blank after it) is refused by the sharing modes: the file read may not be written.
constexpr NameParts name_parts = NameParts::whole;

}
