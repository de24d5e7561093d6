#pragma once

namespace host {

// Writes out the message lines held back for standard error, unless it is a terminal that another
// run holds. Called before each transfer to or from a file, so the log keeps the program's order.
void flush_console_log();

// The same, waiting for the terminal if need be: before the stop report and at the end.
void finish_console_log();

}
