// The adapter the program starts with: on a terminal, a colour text screen of the terminal's size
// with the cursor where the terminal's is; elsewhere an unseen 80 × 25 screen.
#include "platform/host/screen_start.h"

#include "platform/host/pc_adapter.h"
#include "platform/host/terminal.h"
#include "platform/host/terminal_display.h"

namespace {

constexpr uint8_t colour_text_mode = 3;
constexpr uint8_t unseen_columns = 80;
constexpr uint8_t unseen_rows = 25;
constexpr uint16_t most_columns = 255;
constexpr uint16_t most_rows = 255;
constexpr uint8_t terminal_colours = 0x07;  // the attribute that stands for the terminal's own colours

uint16_t smaller(uint16_t a, uint16_t b)
{
    return a < b ? a : b;
}

// A terminal that does not say where its cursor is gets a fresh line at its bottom.
void start_fresh_line(uint16_t rows, uint16_t& row, uint16_t& column)
{
    static const uint8_t to_fresh_bottom_line[] = {0x1B, '[', '9', '9', '9', 'B', '\r', 0x1B, 'D'};
    host::write_to_terminal(to_fresh_bottom_line, sizeof to_fresh_bottom_line);
    row = static_cast<uint16_t>(rows - 1);
    column = 0;
}

}

namespace host {

void start_screen()
{
    const TerminalSize size = open_terminal() ? terminal_size() : TerminalSize{0, 0};
    if (size.columns == 0 || size.rows == 0) {
        start_adapter(AdapterStart{colour_text_mode, unseen_columns, unseen_rows, true, terminal_colours, 0, 0});
        return;
    }
    const uint16_t columns = smaller(size.columns, most_columns);
    const uint16_t rows =
        smaller(smaller(size.rows, most_rows), static_cast<uint16_t>(video_memory_size / (2 * columns)));
    uint16_t row = 0;
    uint16_t column = 0;
    if (!ask_terminal_cursor(row, column))
        start_fresh_line(size.rows, row, column);
    start_adapter(AdapterStart{colour_text_mode,
                               static_cast<uint8_t>(columns),
                               static_cast<uint8_t>(rows),
                               true,
                               terminal_colours,
                               static_cast<uint8_t>(smaller(row, static_cast<uint16_t>(rows - 1))),
                               static_cast<uint8_t>(smaller(column, static_cast<uint16_t>(columns - 1)))});
    show_adapter_on_terminal();
}

}
