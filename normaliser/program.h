#pragma once

#include "normaliser/stop.h"
#include "platform/program_entry.h"
#include "textfile/text_file.h"

// Reads the input line by line to its end and applies the line rules to each line, writing the
// result to the temporary file and the warnings to the console; all three are open already.
void run_pass(TextFile& input, TextFile& temporary, TextFile& console);

// The same pass, ended by the first failure of reading instead of stopping the program: gives the
// step after which that failure is pending, or none once the input is at its end. A failure of
// writing still stops the program where the line rules check it.
CheckedStep pass_lines(TextFile& input, TextFile& temporary, TextFile& console);

// The file named by word made normal in place, each step checked as a normal run checks it: from
// its opening to the rename of the temporary file over it, the warnings going to console.
void replace_file(ByteView word, TextFile& console);
