#pragma once
#include <stdint.h>

#include "platform/byte_view.h"

// What the core provides to a platform that offers a check of files, which writes nothing to any
// file and shows no screen (normaliser/file_check.cpp): check_start first, then check_file for
// each name in turn, and check_end; or check_start and fix_file for one name, in a process of its
// own, since a failure of the fix stops it as it stops a normal run.

enum class CheckVerdict : uint8_t { normalised, would_change, could_not_locate, unreadable };

// Puts the Ctrl-C exit and critical-error handlers in place, as a normal run does first: a break
// or a termination request then ends the check with 255 at the next DOS call.
void check_start();

// Makes of the named file what a normal run would, with the same pass, and compares that with the
// file's bytes. The warnings of the pass go to the console's transcript, each line after the name
// shown and ":N: " for its line N, and so does "Could not locate" for a name a normal run refuses,
// or the stop report a normal run would give for a file that could not be read, after the name
// and ": ". The name shown must outlast the call.
CheckVerdict check_file(ByteView name, ByteView shown);

// The named file made normal in place as a normal run makes it, with no screen and its warnings
// named as check_file names them, unless the check finds it normal already: then it is not
// touched. Ends the process: with 0 for a file left alone, 1 once it is replaced, 2 for a file
// check_file could not locate or read, or as a normal run stops, with the failure code after
// the stop report (which a platform is to name for the file, as the messages are).
[[noreturn]] void fix_file(ByteView name, ByteView shown);

// The stop sequence with the status and no report.
[[noreturn]] void check_end(uint8_t exit_status);
