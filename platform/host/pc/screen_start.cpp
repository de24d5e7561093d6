// The adapter the program starts with: on a terminal, a colour text screen of the terminal's size,
// or as much of it as a PC's video memory holds, drawn from its top-left corner, with the cursor
// placed where the terminal's is once that is needed; elsewhere an unseen 80 × 25 screen.
#include "platform/host/pc/screen_start.h"

#include "platform/host/terminal/terminal.h"
#include "platform/host/terminal/terminal_display.h"
#include "platform/pc_layout.h"
#include "platform/pc_model/pc_adapter.h"

namespace host {

void start_screen()
{
    const TerminalSize size = open_terminal() ? terminal_size() : TerminalSize{.columns = 0, .rows = 0};
    start_adapter(start_for_display(size.columns, size.rows, terminal_colours));
    if (size.columns == 0 || size.rows == 0)
        return;
    leave_cursor_unplaced();
    show_adapter_on_terminal();
}

}
