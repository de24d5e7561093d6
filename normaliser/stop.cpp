#include "normaliser/stop.h"

#include <stddef.h>

#include "console/break_handling.h"
#include "console/console_device.h"
#include "console/interrupt_setup.h"
#include "platform/dos_services.h"
#include "textfile/io_error.h"

namespace {

// Arbitrary numbers that point at no code, but frozen: batch files and tests tell one failed step
// from another by them, so a row is never changed or reused. One row per step, in CheckedStep's order.
const CodeLocation step_locations[] = {
    {0x0000, 0x0112},  // open_input
    {0x0000, 0x0138},  // create_temporary
    {0x0000, 0x0171},  // end_test
    {0x0000, 0x019A},  // line_read
    {0x0000, 0x01E4},  // long_line_warning
    {0x0000, 0x0246},  // section_marker
    {0x0000, 0x0283},  // plain_line
    {0x0000, 0x02C1},  // close_input
    {0x0000, 0x02D5},  // erase_input
    {0x0000, 0x02E9},  // close_temporary
    {0x0000, 0x0307},  // rename_temporary
    {0x0000, 0x0095},  // could_not_locate
};
static_assert(sizeof step_locations / sizeof step_locations[0] == static_cast<size_t>(CheckedStep::none),
              "one location for each checked step");

using PutCharacter = void (*)(uint8_t character);

void put_text(const char* text, PutCharacter put)
{
    while (*text != 0)
        put(static_cast<uint8_t>(*text++));
}

void put_hex_word(uint16_t value, PutCharacter put)
{
    static const char hex_digits[] = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4)
        put(static_cast<uint8_t>(hex_digits[(value >> shift) & 0xF]));
}

}

CodeLocation location_of(CheckedStep step)
{
    return step_locations[static_cast<uint8_t>(step)];
}

void check_io(CheckedStep step)
{
    if (pending_io_error != 0)
        stop_program(pending_io_error, step);
}

void put_stop_report(uint16_t code, CodeLocation location, PutCharacter put)
{
    uint8_t low = static_cast<uint8_t>(code);
    put_text("Runtime error ", put);
    put(static_cast<uint8_t>('0' + low / 100));
    put(static_cast<uint8_t>('0' + low / 10 % 10));
    put(static_cast<uint8_t>('0' + low % 10));
    put_text(" at ", put);
    put_hex_word(location.segment, put);
    put(':');
    put_hex_word(location.offset, put);
    put_text(".\r\n", put);
}

void stop_program(uint16_t exit_status, CheckedStep location)
{
    uint8_t status = static_cast<uint8_t>(exit_status);
    // Closing standard output shows what it still holds, and may itself end in a break, which
    // starts this sequence over with 255.
    standard_input.close();
    standard_output.close();
    restore_interrupt_vectors();
    if (location != CheckedStep::none)
        put_stop_report(status, location_of(location), dos::direct_console_output);
    dos::terminate(status);
}

void stop_without_report(uint16_t exit_status)
{
    stop_program(exit_status, CheckedStep::none);
}
