#pragma once
#include <stdint.h>

#include "textfile/text_file.h"

// Standard input and standard output, bound to the console for the whole run.
extern TextFile standard_input;
extern TextFile standard_output;

// Prepares the screen, takes the Ctrl-Break interrupt and binds standard input and output.
void console_init();

// Writes what the console file holds so far, then text with every character shown as the font's
// glyph for it: a name never sounds the bell or moves the cursor over the message around it.
void write_shown_as_glyphs(TextFile& console, ByteView text);

// Makes the file a console file: opened for reading it reads nothing, opened for writing it shows
// what is written on the screen.
void bind_console(TextFile& file);
