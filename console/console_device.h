#pragma once
#include <stdint.h>

#include "textfile/text_file.h"

// Standard input and standard output, bound to the console for the whole run.
extern TextFile standard_input;
extern TextFile standard_output;

void bind_console(TextFile& file);
uint16_t console_open(TextFile& file);
// Shows the buffered characters on the screen, then acts on a pending break. Always 0.
uint16_t console_write(TextFile& file);
uint16_t console_close(TextFile& file);
