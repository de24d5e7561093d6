#pragma once
#include <stdint.h>

#include "textfile/text_file.h"

// Standard input and standard output, bound to the console for the whole run.
extern TextFile standard_input;
extern TextFile standard_output;

// Prepares the screen, takes the Ctrl-Break interrupt and binds standard input and output.
void console_init();

// Makes the file a console file: opened for reading it reads nothing, opened for writing it shows
// what is written on the screen.
void bind_console(TextFile& file);
