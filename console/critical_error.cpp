/*
 * Critical errors become codes from 150 up, or the saved vectors are put back.
 */
#include "platform/interrupt_handlers.h"

#include "console/interrupt_setup.h"

namespace {

constexpr uint16_t first_device_failure_code = 150;
constexpr uint8_t device_failure_mask = 0x1F;

}

uint16_t handle_critical_error(uint8_t error_number)
{
    // Five bits remain, so codes run from 150 to 181: error 2 gives 152.
    return first_device_failure_code + (error_number & device_failure_mask);
}

void handle_critical_error_without_fail()
{
    restore_interrupt_vectors();
}
