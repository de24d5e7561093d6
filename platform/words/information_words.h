#pragma once
#include <stddef.h>
#include <stdint.h>

// The two words the Linux and Windows programs answer themselves instead of taking them for a
// file's name. Only the first argument counts, and only when it is exactly one of them:
// `zelmor ./--help` reaches a file named --help, and ZELMOR.COM knows neither.
namespace host {

enum class InformationWord : uint8_t { none, help, version };

InformationWord information_word(int count, const char* const* values);

// Whether the program offers --fix and standard input as FILE (the Linux program does).
enum class FixForm : uint8_t { offered, absent };

// Writes the usage (with the fix form's parts where it is offered) or the version to standard
// output and gives the exit status: 0, or 1 when the text did not reach standard output whole. It
// runs before anything is set up, so it touches no file and no terminal setting.
int answer(InformationWord word, FixForm fix_form);

// Each platform's own: writes every byte to standard output; false when it took fewer.
bool write_standard_output(const uint8_t* bytes, size_t count);

}
