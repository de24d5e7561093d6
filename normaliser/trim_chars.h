#pragma once
#include "textfile/short_string.h"

// The text with every character of the set stripped from both its ends: the part of the text
// that stays, where it lies, or a copy of it.
ByteView trim_chars(ByteView set, ByteView text);
ShortString trim_chars(const ShortString& set, const ShortString& text);
