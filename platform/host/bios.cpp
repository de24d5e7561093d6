// The BIOS keyboard services over the terminal: a key in the keyboard buffer is a byte typed and
// not yet read.
#include "platform/bios.h"
#include "platform/host/host_signals.h"
#include "platform/host/terminal/terminal.h"

namespace bios {

bool key_available()
{
    host::at_platform_call();
    return host::terminal_key_pending();
}

uint16_t read_key()
{
    host::at_platform_call();
    return host::read_terminal_key();
}

}
