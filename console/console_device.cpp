#include "console/console_device.h"

#include "console/break_handling.h"
#include "console/console_screen.h"
#include "console/interrupt_setup.h"
#include "platform/console_transcript.h"

TextFile standard_input;
TextFile standard_output;

namespace {

// The program never reads the keyboard: a line input here would never be called.
uint16_t console_read(TextFile& file)
{
    file.buffer_pos = 0;
    file.buffer_end = 0;
    return 0;
}

// Shows the buffered characters on the screen.
void show_buffered(TextFile& file)
{
    uint16_t count = file.buffer_pos;
    file.buffer_pos = 0;
    platform::console_transcript(file.buffer_in_use, count, platform::ControlCodes::acted_on);
    put_on_screen(file.buffer_in_use, count, platform::ControlCodes::acted_on);
}

// Shows the buffered characters on the screen, then acts on a pending break. Always 0.
uint16_t console_write(TextFile& file)
{
    show_buffered(file);
    check_break();
    return 0;
}

// The console keeps nothing back and holds nothing open: flushing its input and closing either
// of its files do nothing.
uint16_t console_open(TextFile& file)
{
    if (file.state == TextFileState::input) {
        file.transfer_fn = console_read;
        file.flush_fn = device_does_nothing;
        file.close_fn = device_does_nothing;
        return 0;
    }
    file.state = TextFileState::output;
    file.transfer_fn = console_write;
    file.flush_fn = console_write;
    file.close_fn = device_does_nothing;
    return 0;
}

}

void bind_console(TextFile& file)
{
    file.state = TextFileState::closed;
    file.buffer_pos = 0;
    file.buffer_end = 0;
    file.use_room(nullptr, 0, nullptr);
    file.name[0] = 0;
    file.name_too_long = false;
    file.open_fn = console_open;
}

// A break is acted on at the line's end, after the whole message, as for any line written.
void write_shown_as_glyphs(TextFile& console, ByteView text)
{
    show_buffered(console);
    platform::console_transcript(text.data, text.length, platform::ControlCodes::shown);
    put_on_screen(text.data, text.length, platform::ControlCodes::shown);
}

void console_init()
{
    prepare_screen();
    install_break_handler();
    bind_console(standard_input);
    standard_input.open_read();
    bind_console(standard_output);
    standard_output.open_write();
}
