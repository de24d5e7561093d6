#pragma once
#include <signal.h>

// The host's signals as the PC's break keys. The handlers only note a signal; it is delivered in
// the main flow: the interrupt key (SIGINT) to the Ctrl-Break vector at the next platform call,
// a termination request (SIGTERM, SIGHUP) to the Ctrl-C exit vector at the next DOS call.
namespace host {

void catch_signals();

// Installs a handler that only notes its signal: every signal blocked while it runs, and without
// SA_RESTART, so that a wait of the process ends at once and the main flow sees it.
void set_handler(int signal_number, void (*handler)(int));

// From the moment the program's vectors are given back, the end is already chosen: a break or a
// termination request that comes later changes nothing.
void ignore_signals_from_now();

// Set after any note that at_platform_call acts on, so that a call finds none with one look.
extern volatile sig_atomic_t attention;

// Acts on what the handlers noted, and gives the look up before reading the notes: a signal
// meanwhile sets it again. Seldom called: the services' own paths are laid out without it.
[[gnu::cold]] void act_on_notes();

// Called on entry to every BIOS, machine and DOS service.
inline void at_platform_call()
{
    if (attention != 0)
        act_on_notes();
}

// For a handler that notes a signal of its own for at_platform_call: to be called after the note.
void note_attention();
// Called on entry to every DOS service; includes at_platform_call.
void at_dos_call();

// True once a break or a termination request has come, acted on or not: from then on nothing
// waits long for the terminal.
bool break_or_termination_has_come();

// What the system's own Ctrl-Break handler does: DOS finds the break at its next call.
void note_break_for_dos();

}
