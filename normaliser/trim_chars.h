#pragma once
#include "textfile/short_string.h"

// The text with every character of the set stripped from both its ends.
ShortString trim_chars(const ShortString& set, const ShortString& text);
