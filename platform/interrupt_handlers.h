#pragma once
#include <stdint.h>

// What the program's own handlers do; the platform's stubs on the vectors call these.

// Ctrl-Break (1Bh): only notes the break; it takes effect at the next console write.
void handle_ctrl_break();

// DOS's Ctrl-C exit (23h): ends the program at once with 255 and no report.
[[noreturn]] void handle_ctrl_c_exit();

// DOS's critical error (24h) with the device failure's number: the code that the failing DOS
// call returns instead of asking the user.
uint16_t handle_critical_error(uint8_t error_number);

// DOS's critical error (24h) where the failing call may not be failed: DOS ends the program
// itself, without the stop sequence, so the vectors taken over are put back here.
void handle_critical_error_without_fail();
