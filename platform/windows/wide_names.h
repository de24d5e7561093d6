#pragma once
#include <stddef.h>
#include <stdint.h>

#include "platform/byte_view.h"
#include "target/platform_limits.h"

// Names as Windows gives and takes them (UTF-16) and as the program keeps them: UTF-8, with a
// lone surrogate kept as the three bytes it would take (so that every name typed comes back as it
// was typed).
namespace win {

// The bytes of text, up to its zero, into bytes, which has room for 3 bytes a character; at most
// UINT16_MAX bytes are kept.
ByteView bytes_of(const wchar_t* text, uint8_t* bytes, size_t room);

// A zero-ended name the program keeps, as Windows takes it; false for bytes no name typed holds.
struct WideName {
    wchar_t text[platform::name_limit + 1];
};
bool wide_name_of(const char* name, WideName& wide);

}
