#pragma once

// `zelmor --check FILE...`: which files a normal run would change, with nothing written to any of
// them. Like --help it is the Linux program's own and counts only as exactly the first argument:
// `zelmor ./--check` reaches a file named --check.
namespace host {

bool is_check_word(int count, const char* const* values);

// Checks each name after the word in turn (a -- right after it is passed over, so that every word
// after that is a name too) and lists on standard output those a normal run would change. Ends
// with 2 when a name could not be located or read, else 1 when a file would change, else 0.
[[noreturn]] void run_check(int count, char** values);

}
