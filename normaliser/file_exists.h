#pragma once

#include "platform/byte_view.h"

// True when a file of that name can be opened for reading. Leaves no code pending and shows
// nothing: every reason for failure gives false alike.
bool file_exists(ByteView name);

// What a normal run shows, the name after it, for a name under which file_exists finds no file.
constexpr char could_not_locate_text[] = "Could not locate ";
