#pragma once
#include <stdint.h>

#include "platform/failure_codes.h"

// The failure code of the whole process: 0 while nothing is pending.
extern uint16_t pending_io_error;

// The one place a failure is recorded; a later failure replaces an earlier one. A code of 0 leaves
// whatever is pending.
void set_io_error(uint16_t code);

uint16_t take_io_error();
