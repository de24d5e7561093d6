#pragma once
#include <stdint.h>

#include "platform/byte_view.h"

// The Windows process (process.cpp): its arguments, as the program keeps names.
namespace win {

void set_arguments(int count, wchar_t** values);

// An argument as the program keeps a name: its UTF-8 bytes, in storage of its own that lasts
// until the next call.
ByteView argument_bytes(const wchar_t* argument);

}
