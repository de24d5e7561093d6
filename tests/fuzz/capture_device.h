#pragma once
#include <string>

#include "textfile/text_file.h"

// Binds a TextFile to memory in place of a screen or a disk: every byte written to it, once
// transferred, is appended to the sink. It is never read, and never fails.
void bind_capture(TextFile& file, std::string& sink);
