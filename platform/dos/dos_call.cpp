#include "platform/dos/dos_call.h"

#include "console/interrupt_handlers.h"

namespace {

// Set at interrupt time, inside the DOS call that then fails; taken by that call's wrapper.
volatile uint16_t critical_error_code;

}

extern "C" void critical_error_entry(uint16_t di)
{
    critical_error_code = handle_critical_error(static_cast<uint8_t>(di));
}

namespace dos {

ErrorCode call_dos(io::Registers& registers)
{
    critical_error_code = 0;
    if (!io::dos_interrupt(registers))
        return 0;
    const uint16_t from_handler = critical_error_code;
    return from_handler != 0 ? from_handler : registers.ax;
}

}
