#pragma once

#include "platform/byte_view.h"

// The host's process (process.cpp): its standard streams and arguments, the work done at its end,
// and the ends that signals bring.
namespace host {

// Opens each of the standard descriptors 0 to 2 that is closed on /dev/null, so that no file the
// program opens takes their place. Runs first, before anything is opened.
void open_standard_streams();

void set_arguments(int count, char** values);

// An argument as the program takes a word: its bytes up to the zero, at most UINT16_MAX of them.
ByteView view_of(const char* text);

// From now on the stop report goes with the messages to standard error, after the name and ": ",
// as a file's messages are named where no screen is shown. The name must outlast the process.
void name_stop_report(const char* name);

// A function to run when the process ends (the terminal's settings back, say), last added first.
void at_terminate(void (*action)());

// The signal's own action, at once (a stop returns when the process is continued); its handler
// is to be put back afterwards where one is wanted.
void take_default_action(int signal_number);

// What the system's Ctrl-C exit does: ends the process as the signal's own action would, after
// the same closing work as 4Ch.
[[noreturn]] void end_by_signal(int signal_number);

}
