/*
 * The interrupt handler only sets a flag; check_break, run later from ordinary code, shows ^C and
 * stops, while handle_ctrl_c_exit stops at once.
 */
#include "console/break_handling.h"

#include "console/console_screen.h"
#include "platform/bios.h"
#include "platform/console_transcript.h"
#include "platform/interrupt_handlers.h"

volatile uint8_t break_pending;

namespace {

constexpr uint8_t break_exit_status = 255;

}

void handle_ctrl_break()
{
    break_pending = 1;
}

void handle_ctrl_c_exit()
{
    stop_without_report(break_exit_status);
}

void check_break()
{
    if (break_pending == 0)
        return;
    // Cleared before the stop, so a check_break reached during it returns at once.
    break_pending = 0;
    while (bios::key_available())
        bios::read_key();
    static const uint8_t shown[] = {'^', 'C', '\r', '\n'};
    for (uint8_t character : shown)
        put_through_bios(character);
    // A log of the messages tells why the run ended, as the screen does.
    platform::console_transcript(shown, sizeof shown, platform::ControlCodes::acted_on);
    stop_without_report(break_exit_status);
}
