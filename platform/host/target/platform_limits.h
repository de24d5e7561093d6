#pragma once
// Target: the Linux program (platform/host), on every machine Debian builds for.
#include <stdint.h>

#include "platform/name_rules.h"

namespace platform {

// The longest file name this host's file services take; a longer one is refused, never cut.
constexpr uint16_t name_limit = 255;

// Counts the lines of a file: a file here may hold more lines than a 32-bit counter reaches.
using LineNumber = uint64_t;

// Only a slash ends a folder: a colon or a backslash is a byte of a name like any other.
constexpr bool ends_folder(uint8_t character)
{
    return character == '/';
}

// Names differ in every byte, letters' case too.
constexpr NameCase name_case = NameCase::exact;

// A name is taken whole.
constexpr NameParts name_parts = NameParts::whole;

}
