#pragma once
#include <stdint.h>

#include "platform/dos.h"

// What the host's entry hands the platform, and what the platform's parts tell each other.
namespace host {

// Opens each of the standard descriptors 0 to 2 that is closed on /dev/null, so that no file the
// program opens takes their place. Runs first, before anything is opened.
void open_standard_streams();

void set_arguments(int count, char** values);

// The host's reason (an errno) why the first command word could not be looked at, 0 when it
// could: a name that cannot be looked at cannot be opened either.
int command_word_error();

// Runs at 4Ch, before the process ends: writes out every buffered file handle.
void flush_open_files();

// True while this run holds its folder's lock (it makes a file there), until its end.
bool folder_is_locked();

// A function to run when the process ends (the terminal's settings back, say), last added first.
void at_terminate(void (*action)());

// The host's reasons for failure as DOS's error numbers; a device failure goes to whatever the
// critical-error vector holds.
enum class FileStep : uint8_t { reading, writing, other };
dos::ErrorCode error_from_errno(int error, FileStep step);

// Hands a device failure with DOS's critical-error number to the critical-error vector and
// returns the code the failing call gives.
dos::ErrorCode raise_critical_error(uint8_t error_number);

// Runs whatever the Ctrl-Break vector holds.
void raise_ctrl_break();
// Runs whatever the Ctrl-C exit vector holds, for a break or termination signal.
void raise_ctrl_c_exit(int signal_number);

// The signal's own action, at once (a stop returns when the process is continued); its handler
// is to be put back afterwards where one is wanted.
void take_default_action(int signal_number);

// What the system's Ctrl-C exit does: ends the process as the signal's own action would, after
// the same closing work as 4Ch.
[[noreturn]] void end_by_signal(int signal_number);

}
