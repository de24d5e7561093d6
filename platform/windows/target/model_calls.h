#pragma once
// Target: zelmor.exe (platform/windows), a 64-bit Windows console program.
#include <stdint.h>

#include "platform/dos_services.h"

// What the PC model (platform/pc_model/) takes from Windows: the delivery of the console's break
// events at each call, the keys typed, and the system's own end for a termination request. The
// names are the model's own.
namespace host {

// Set by the console's event handler, which runs on a thread of its own, after any note.
extern volatile long attention;

// Acts on what the handler noted. Seldom called: the services' own paths are laid out without it.
[[gnu::cold]] void act_on_notes();

// Called on entry to every BIOS, machine and DOS service.
inline void at_platform_call()
{
    if (attention != 0)
        act_on_notes();
}

// Called on entry to every DOS service; includes at_platform_call.
void at_dos_call();

// From the moment the program's vectors are given back, the end is already chosen.
void ignore_signals_from_now();

// What the system's own Ctrl-Break handler does: DOS finds the break at its next call.
void note_break_for_dos();

// What the system's Ctrl-C exit does: ends the process as Windows ends it for a Ctrl-C.
[[noreturn]] void end_by_signal(int signal_number);

// The console's keyboard buffer: keys typed and not yet read.
bool terminal_key_pending();
uint8_t read_terminal_key();

}
