#pragma once
#include <stdint.h>

#include "platform/byte_view.h"

// What the core provides to a platform that offers a check of files, which writes nothing to any
// file and shows no screen (normaliser/file_check.cpp): check_start first, then check_file for
// each name in turn, and check_end.

enum class CheckVerdict : uint8_t { normalised, would_change, could_not_locate, unreadable };

// Puts the Ctrl-C exit and critical-error handlers in place, as a normal run does first: a break
// or a termination request then ends the check with 255 at the next DOS call.
void check_start();

// Makes of the named file what a normal run would, with the same pass, and compares that with the
// file's bytes. The warnings of the pass go to the console's transcript, each line after the name
// and ": ", and so does "Could not locate" for a name a normal run refuses, or the stop report
// a normal run would give for a file that could not be read.
CheckVerdict check_file(ByteView name);

// The stop sequence with the status and no report.
[[noreturn]] void check_end(uint8_t exit_status);
