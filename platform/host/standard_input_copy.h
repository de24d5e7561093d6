#pragma once

// Standard input taken as a file: a word that takes files reads "-" by making a copy of what
// standard input holds, in a folder of its own that nobody else may enter, and working on that
// copy under the name "-". A pipe can be read only once; the copy can be read by the check and
// replaced by the fix, as any file can. One copy at a time.
namespace host {

// Whether a signal that interrupted a transfer ends it, for a caller whose signals are not the
// DOS calls' (which act on them at once); null where they are.
using CopyEnd = bool (*)();

// Reads standard input to its end into a new copy; false, with nothing left behind, when it could
// not be read or kept, or the copy was ended.
bool copy_standard_input(CopyEnd ended = nullptr);

// The copy's path, while one is made.
const char* standard_input_copy_path();

// The copy's bytes as they stand now on standard output; false when they did not all go out.
bool put_standard_input_copy_out(CopyEnd ended = nullptr);

// Removes the copy and its folder, if one is made.
void remove_standard_input_copy();

}
