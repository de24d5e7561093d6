#pragma once
#include <stdint.h>

namespace platform {

// How a platform's file system tells two names apart: byte for byte, or with letters in any case.
// Each target's target/platform_limits.h says which applies there (name_case), and which characters end a
// folder in a path (ends_folder).
enum class NameCase : uint8_t { exact, any };

}
