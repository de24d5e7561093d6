#pragma once

namespace host {

// Writes out the message lines held back for standard error, unless it is a terminal that another
// run holds, and draws the screen if a frame is owed and due. Called before each transfer to or
// from a file, so the log keeps the program's order.
void write_console_log();

// The same, waiting for the terminal if need be, and the screen drawn as it stands, owed or
// not yet due: before the stop report and at the end.
void finish_console_log();

// Waits until the lines being written while the run went on are written, and gives the terminal
// up: before standard output is written (it may show on the same terminal), and before the run
// stops or ends at a job control signal.
void settle_console_log();

// Before each character of the stop report: where standard output is a terminal too and the run
// shows no screen, the terminal's lock is waited for and kept to the end, so the report never
// lands amid another run's screen. No message line follows a report.
void hold_terminal_for_report();

}
