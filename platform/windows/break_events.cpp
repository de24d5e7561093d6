// The console's break events as the PC's break keys. The handler, which Windows runs on a thread
// of its own, only notes an event; it is delivered in the main flow: Ctrl-Break to the Ctrl-Break
// vector at the next platform call, Ctrl-C as DOS finds it, at the next DOS call, where "^C" is
// shown and the Ctrl-C exit vector runs; the console's closing and the session's end as a Ctrl-C.
#include <windows.h>

#include "platform/bios.h"
#include "platform/console_transcript.h"
#include "platform/pc_model/interrupt_raising.h"
#include "platform/windows/break_events.h"
#include "target/model_calls.h"

namespace {

volatile long break_key_pressed;
volatile long ctrl_c_pressed;
volatile long ignoring;
bool break_for_dos;

BOOL WINAPI note_event(DWORD event)
{
    if (ignoring != 0)
        return TRUE;
    if (event == CTRL_BREAK_EVENT)
        InterlockedExchange(&break_key_pressed, 1);
    else
        InterlockedExchange(&ctrl_c_pressed, 1);
    InterlockedExchange(&host::attention, 1);
    // Windows ends the process once the handler returns from these: the main flow ends it first.
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        Sleep(INFINITE);
    return TRUE;
}

// What DOS shows when it finds a Ctrl-C: a caret and a C, then a line end, at the cursor.
void show_ctrl_c()
{
    static const uint8_t shown[] = {'^', 'C', '\r', '\n'};
    platform::console_transcript(shown, sizeof shown, platform::ControlCodes::acted_on);
    const bios::VideoMode video = bios::get_video_mode();
    const uint8_t last_row = bios::font_last_row();
    uint8_t row;
    uint8_t column;
    bios::get_cursor(row, column);
    for (uint8_t i = 0; i < 2; ++i) {
        bios::write_cell(shown[i], static_cast<uint8_t>(bios::read_cell() >> 8));
        if (++column == video.columns)
            column = static_cast<uint8_t>(column - 1);
        bios::set_cursor(row, column);
    }
    if (row < last_row)
        ++row;
    else
        bios::scroll_up(1,
                        static_cast<uint8_t>(bios::read_cell() >> 8),
                        bios::Window{0, 0, last_row, static_cast<uint8_t>(video.columns - 1)});
    bios::set_cursor(row, 0);
}

}

namespace host {

volatile long attention;

void act_on_notes()
{
    InterlockedExchange(&attention, 0);
    if (InterlockedExchange(&break_key_pressed, 0) != 0)
        raise_ctrl_break();
    if (ctrl_c_pressed != 0)
        InterlockedExchange(&attention, 1);
}

void at_dos_call()
{
    at_platform_call();
    const bool ctrl_c = InterlockedExchange(&ctrl_c_pressed, 0) != 0 || break_for_dos;
    if (!ctrl_c)
        return;
    break_for_dos = false;
    show_ctrl_c();
    raise_ctrl_c_exit(0);
}

void ignore_signals_from_now()
{
    InterlockedExchange(&ignoring, 1);
    InterlockedExchange(&break_key_pressed, 0);
    InterlockedExchange(&ctrl_c_pressed, 0);
    break_for_dos = false;
}

void note_break_for_dos()
{
    break_for_dos = true;
}

}

namespace win {

void catch_break_events()
{
    SetConsoleCtrlHandler(note_event, TRUE);
}

}
