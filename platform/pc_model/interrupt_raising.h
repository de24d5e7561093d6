#pragma once
#include <stdint.h>

#include "platform/dos_services.h"

// What the host's stand-ins for interrupts raise: each runs whatever its vector holds.
namespace host {

// Hands a device failure with DOS's critical-error number to the critical-error vector and
// returns the code the failing call gives.
dos::ErrorCode raise_critical_error(uint8_t error_number);

// Runs whatever the Ctrl-Break vector holds.
void raise_ctrl_break();
// Runs whatever the Ctrl-C exit vector holds, for a break or termination signal.
void raise_ctrl_c_exit(int signal_number);

}
