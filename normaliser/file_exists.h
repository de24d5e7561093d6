#pragma once

#include "platform/byte_view.h"

// True when a file of that name can be opened for reading. Leaves no code pending and shows
// nothing: every reason for failure gives false alike.
bool file_exists(ByteView name);
