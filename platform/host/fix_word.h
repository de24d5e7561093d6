#pragma once

// `zelmor --fix FILE...`: each file made normal in place as a normal run makes it, with no
// screen, its messages named for it, and a file already normal left untouched. Like --check it
// counts only as exactly the first argument.
namespace host {

bool is_fix_word(int count, const char* const* values);

// Fixes each name after the word in turn (after a -- every word is a name), each in a process of
// its own, so that a file that stops ends only its own fix; "-" filters standard input to
// standard output. Lists on standard output each file replaced. Ends with 2 when a name could
// not be located or its fix stopped, else 0; a break or a termination request ends the whole
// run as it ends a normal one.
[[noreturn]] void run_fix(int count, char** values);

}
