#pragma once
#include <stdint.h>

// Set by the Ctrl-Break handler at interrupt time; read and cleared only by check_break.
extern volatile uint8_t break_pending;

// Acts on a pending Ctrl-Break: empties the keyboard buffer, shows ^C and stops with 255.
void check_break();
