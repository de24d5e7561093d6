#pragma once
// Target: the Linux program (platform/host), on every machine Debian builds for.
// What the PC model (platform/pc_model/) takes from the host it runs on: the delivery of what the
// signal handlers noted at each call, the keys typed at the terminal, and the system's own end
// for a termination request.
#include "platform/host/host_signals.h"
#include "platform/host/process.h"
#include "platform/host/terminal/terminal.h"
