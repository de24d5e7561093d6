#pragma once
#include <stdint.h>

// The shell's job control over a run that shows its screen on the terminal: a stop gives the
// terminal back as it was and then stops, a continue takes it again and redraws the screen, a
// quit gives it back and then ends as the quit signal does. The handlers only note a signal; it
// is acted on in the main flow, at the next platform call or wherever the run waits.
namespace host {

void catch_job_control_signals();

// While a run holds the terminal it never stops for touching it (SIGTTOU, SIGTTIN): it touches it
// only in the foreground, or at its end, and in the moment before it learns that it is in the
// background its call goes through. Otherwise they act as usual.
enum class TerminalStops : uint8_t { ignored, as_usual };
void set_terminal_stops(TerminalStops stops);

// True when a stop, a continue or a quit has been noted and not yet acted on.
bool job_control_noted();

// Acts on what has been noted; returns after a stop once the process has been continued.
void at_job_control_point();

}
