// The adapter the program starts with: on a terminal, a colour text screen of the terminal's size,
// or as much of it as a PC's video memory holds, drawn from its top-left corner, with the cursor
// placed where the terminal's is once that is needed; elsewhere an unseen 80 × 25 screen.
#include "platform/host/pc/screen_start.h"

#include "platform/host/terminal/terminal.h"
#include "platform/host/terminal/terminal_display.h"
#include "platform/pc_layout.h"
#include "platform/pc_model/pc_adapter.h"

namespace {

constexpr uint8_t unseen_columns = 80;
constexpr uint8_t unseen_rows = 25;
constexpr uint16_t most_columns = 255;
constexpr uint16_t most_rows = 255;

uint16_t smaller(uint16_t a, uint16_t b)
{
    return a < b ? a : b;
}

}

namespace host {

void start_screen()
{
    const TerminalSize size = open_terminal() ? terminal_size() : TerminalSize{.columns = 0, .rows = 0};
    if (size.columns == 0 || size.rows == 0) {
        start_adapter(AdapterStart{.mode = pc::colour_text_80x25,
                                   .columns = unseen_columns,
                                   .rows = unseen_rows,
                                   .has_ega_bios = true,
                                   .attribute = terminal_colours,
                                   .cursor_row = 0,
                                   .cursor_column = 0});
        return;
    }
    const uint16_t columns = smaller(size.columns, most_columns);
    const uint16_t rows =
        smaller(smaller(size.rows, most_rows), static_cast<uint16_t>(video_memory_size / (2 * columns)));
    start_adapter(AdapterStart{.mode = pc::colour_text_80x25,
                               .columns = static_cast<uint8_t>(columns),
                               .rows = static_cast<uint8_t>(rows),
                               .has_ega_bios = true,
                               .attribute = terminal_colours,
                               .cursor_row = 0,
                               .cursor_column = 0});
    leave_cursor_unplaced();
    show_adapter_on_terminal();
}

}
