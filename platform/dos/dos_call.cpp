#include "platform/dos/dos_call.h"

#include "platform/interrupt_handlers.h"

namespace {

// Set at interrupt time, inside the DOS call that then fails; taken by that call's wrapper.
volatile uint16_t critical_error_code;

}

extern "C" {

uint8_t critical_error_answer;

void critical_error_entry(uint16_t di, uint16_t ax)
{
    // AH bit 3: the failing call may be failed. Where it may not, DOS would turn "fail" into
    // "abort" and end the program without its stop sequence, so the vectors go back first.
    constexpr uint16_t fail_allowed = 0x0800;
    constexpr uint8_t answer_abort = 2;
    constexpr uint8_t answer_fail = 3;
    if ((ax & fail_allowed) == 0) {
        dos::inside_critical_error = true;
        handle_critical_error_without_fail();
        dos::inside_critical_error = false;
        critical_error_answer = answer_abort;
        return;
    }
    critical_error_code = handle_critical_error(static_cast<uint8_t>(di));
    critical_error_answer = answer_fail;
}
}

namespace dos {

bool inside_critical_error;

ErrorCode call_dos(io::Registers& registers)
{
    critical_error_code = 0;
    if (!io::dos_interrupt(registers))
        return 0;
    const uint16_t from_handler = critical_error_code;
    return from_handler != 0 ? from_handler : registers.ax;
}

}
