#pragma once

namespace host {

// Writes out the message lines held back for standard error. Called before each transfer to or
// from a file, before the stop report and at the end, so the log keeps the program's order.
void flush_console_log();

}
