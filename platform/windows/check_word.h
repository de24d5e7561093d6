#pragma once

// `zelmor --check FILE...` on Windows, as on Linux: which files a normal run would change, with
// nothing written to any of them. It counts only as exactly the first argument.
namespace win {

bool is_check_word(int count, wchar_t** values);

// Checks each name after the word in turn (a -- right after it is passed over) and lists on
// standard output those a normal run would change. Ends with 2 when a name could not be located
// or read, else 1 when a file would change, else 0.
[[noreturn]] void run_check(int count, wchar_t** values);

}
