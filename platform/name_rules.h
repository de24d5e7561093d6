#pragma once
#include <stdint.h>

namespace platform {

// How a platform's file system tells two names apart: byte for byte, or with letters in any case.
// Each target's target/platform_limits.h says which applies there (name_case), and which characters end a
// folder in a path (ends_folder).
enum class NameCase : uint8_t { exact, any };

// How long the parts of a name may be: whole, or cut as DOS cuts them, the part before the first
// dot to 8 characters and the part after it to 3, so that longer spellings name the same file.
// Each target's target/platform_limits.h says which applies there (name_parts).
enum class NameParts : uint8_t { whole, cut_to_8_3 };

}
