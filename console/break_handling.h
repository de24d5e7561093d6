#pragma once
#include <stdint.h>

// Set by the Ctrl-Break handler at interrupt time; read and cleared only by check_break.
extern volatile uint8_t break_pending;

// Acts on a pending Ctrl-Break: empties the keyboard buffer, shows ^C and stops with 255.
void check_break();

// The one call from the console up into the program: the stop sequence, ending with the status
// and no report. The program defines it beside its other ends.
[[noreturn]] void stop_without_report(uint16_t exit_status);
