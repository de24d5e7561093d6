#pragma once

// The names after a word that takes files (--check, --fix), and the list of names such a word
// gives on standard output.
namespace host {

// The index of the first name after the word: a -- right after it is passed over, so that every
// word after that is a name too.
int first_name_index(int count, const char* const* values);

// "-" stands for standard input; any other spelling, such as ./-, names a file.
bool is_standard_input(const char* name);

// The name and ": " begin a line of the messages on standard error (console_transcript), each
// character of the name shown as its glyph.
void begin_named_message(const char* name);

// A whole line of the messages, the message after the name, written out at once.
void tell(const char* name, const char* message);

// The name as typed and a line end on standard output, in one write where they fit one; on a
// terminal each character as its glyph.
void list_name(const char* name);

}
