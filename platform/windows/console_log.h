#pragma once

// The console's messages as plain lines on standard error, where standard error is no console: a
// file or a pipe.
namespace win {

// Writes out a message line begun and not yet ended. Called before each transfer to or from a
// file and at the end, so the log keeps the program's order.
void write_console_log();

}
