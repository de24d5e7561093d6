#pragma once

#include "platform/program_entry.h"
#include "textfile/text_file.h"

// Reads the input line by line to its end and applies the line rules to each line, writing the
// result to the temporary file and the warnings to the console; all three are open already.
void run_pass(TextFile& input, TextFile& temporary, TextFile& console);
