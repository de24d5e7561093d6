#pragma once

#include "platform/byte_view.h"
#include "target/platform_limits.h"

// Room for the temporary file's own name, "~ZELMOR~.TMP", and its end, with bytes to spare.
constexpr uint16_t own_name_room = 16;

// Room for the longest directory part a checked name can have and the temporary file's own name.
struct TemporaryName {
    uint8_t text[platform::name_limit + own_name_room];
    ByteView view;
};

// "~ZELMOR~.TMP" in the directory of the named file (its path up to the last character that ends a
// folder on this platform), so the result replaces the file by a rename within one directory.
void make_temporary_name(ByteView file_name, TemporaryName& temporary);

// True when the last part of the name is the temporary file's own name, as the platform resolves
// and compares names (on DOS "~zelmor~x.tmpx" is that file too).
bool is_temporary_name(ByteView file_name);
