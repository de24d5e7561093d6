// Draws the adapter model on the terminal. The terminal never wraps by itself (its own wrap is
// deferred, the PC's is not): every cell is put in place, and the model alone decides the layout.
#include "platform/host/terminal_display.h"

#include <stdio.h>
#include <string.h>

#include "platform/host/cp437_glyphs.h"
#include "platform/host/host_process.h"
#include "platform/host/pc_adapter.h"
#include "platform/host/terminal.h"

namespace {

constexpr size_t most_cells = host::video_memory_size / 2;
constexpr uint32_t unknown_cell = 0xFFFFFFFF;
constexpr int unknown = -1;
constexpr uint8_t terminal_colours = 0x07;  // drawn in the terminal's own colours
constexpr uint8_t bright = 0x08;
constexpr int foreground_base = 30;
constexpr int bright_foreground_base = 90;
constexpr int background_base = 40;
// The PC numbers its colours blue, green, red; the terminal red, green, blue.
constexpr uint8_t terminal_colour_of[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// What the terminal shows, as far as the display knows.
struct Drawn {
    uint32_t cells[most_cells];
    uint8_t columns;  // the model's size the cells were drawn for
    uint8_t rows;
    int cursor_row;
    int cursor_column;
    int attribute;
};

Drawn drawn;
bool shown;
host::TerminalSize terminal;

uint8_t output[16 * 1024];
size_t output_length;

void flush_output()
{
    host::write_to_terminal(output, output_length);
    output_length = 0;
}

void send(const char* text)
{
    const size_t length = strlen(text);
    if (output_length + length > sizeof output)
        flush_output();
    for (size_t i = 0; i < length; ++i)
        output[output_length + i] = text[i];
    output_length += length;
}

void forget(size_t first, size_t count)
{
    for (size_t i = first; i < first + count && i < most_cells; ++i)
        drawn.cells[i] = unknown_cell;
}

void move_to(int row, int column)
{
    if (row == drawn.cursor_row && column == drawn.cursor_column)
        return;
    char command[16];
    snprintf(command, sizeof command, "\x1B[%d;%dH", row + 1, column + 1);
    send(command);
    drawn.cursor_row = row;
    drawn.cursor_column = column;
}

// Each change states every colour afresh, so nothing of the terminal's state carries over.
void use_attribute(uint8_t attribute)
{
    if (attribute == drawn.attribute)
        return;
    drawn.attribute = attribute;
    if (attribute == terminal_colours) {
        send("\x1B[0m");
        return;
    }
    const uint8_t foreground = attribute & 0x0F;
    const uint8_t background = (attribute >> 4) & 0x07;
    const int foreground_code =
        ((foreground & bright) != 0 ? bright_foreground_base : foreground_base) + terminal_colour_of[foreground & 0x07];
    char command[24];
    snprintf(
        command, sizeof command, "\x1B[0;%d;%dm", foreground_code, background_base + terminal_colour_of[background]);
    send(command);
}

int shown_rows(const host::ShownScreen& screen)
{
    return screen.rows < terminal.rows ? screen.rows : terminal.rows;
}

int shown_columns(const host::ShownScreen& screen)
{
    return screen.columns < terminal.columns ? screen.columns : terminal.columns;
}

void draw_changes()
{
    const host::ShownScreen screen = host::shown_screen();
    if (screen.columns != drawn.columns || screen.rows != drawn.rows) {
        forget(0, most_cells);
        drawn.columns = screen.columns;
        drawn.rows = screen.rows;
    }
    const int rows = shown_rows(screen);
    const int columns = shown_columns(screen);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const size_t index = static_cast<size_t>(row) * screen.columns + static_cast<size_t>(column);
            const uint32_t cell = static_cast<uint32_t>(screen.cells[2 * index] | screen.cells[2 * index + 1] << 8);
            if (drawn.cells[index] == cell)
                continue;
            move_to(row, column);
            use_attribute(static_cast<uint8_t>(cell >> 8));
            send(host::glyph_of(static_cast<uint8_t>(cell)));
            drawn.cells[index] = cell;
            // In its last column the terminal's cursor stays put; say where it is before the next cell.
            drawn.cursor_column = column + 1 < terminal.columns ? column + 1 : unknown;
        }
    }
    if (screen.columns > 0) {
        const int cursor_row = screen.cursor / screen.columns;
        const int cursor_column = screen.cursor % screen.columns;
        if (cursor_row < rows && cursor_column < columns)
            move_to(cursor_row, cursor_column);
    }
    flush_output();
}

// The terminal scrolls by itself when the whole of it moves up one row; any other change of a
// window is drawn cell by cell. The row that comes in is drawn with its colours stated, whatever
// the terminal fills a new row with.
void scrolled_up(uint8_t lines, bios::Window window)
{
    const host::ShownScreen screen = host::shown_screen();
    const bool whole_screen =
        window.top == 0 && window.left == 0 && window.bottom + 1 == screen.rows && window.right + 1 == screen.columns;
    if (lines == 1 && whole_screen && screen.rows == terminal.rows && screen.columns <= terminal.columns &&
        screen.columns == drawn.columns && screen.rows == drawn.rows) {
        use_attribute(terminal_colours);
        move_to(screen.rows - 1, 0);
        send("\x1B"
             "D");
        const size_t kept = static_cast<size_t>(screen.rows - 1) * screen.columns;
        memmove(drawn.cells, drawn.cells + screen.columns, kept * sizeof drawn.cells[0]);
        forget(kept, screen.columns);
        return;
    }
    for (int row = window.top; row <= window.bottom && row < screen.rows; ++row)
        forget(static_cast<size_t>(row) * screen.columns + window.left,
               static_cast<size_t>(window.right) - window.left + 1);
}

void mode_set()
{
    forget(0, most_cells);
    draw_changes();
}

void bell()
{
    send("\a");
    flush_output();
}

void give_terminal_back()
{
    draw_changes();
    send("\x1B[0m\x1B[?7h");
    flush_output();
}

const host::AdapterWatcher display_watcher = {draw_changes, scrolled_up, mode_set, bell};

}

namespace host {

void show_adapter_on_terminal()
{
    terminal = terminal_size();
    const ShownScreen screen = shown_screen();
    const size_t cells = static_cast<size_t>(screen.columns) * screen.rows;
    for (size_t i = 0; i < cells && i < most_cells; ++i)
        drawn.cells[i] = static_cast<uint32_t>(screen.cells[2 * i] | screen.cells[2 * i + 1] << 8);
    drawn.columns = screen.columns;
    drawn.rows = screen.rows;
    drawn.cursor_row = unknown;
    drawn.cursor_column = unknown;
    drawn.attribute = unknown;
    send("\x1B[?7l");
    flush_output();
    shown = true;
    watch_adapter(&display_watcher);
    at_terminate(give_terminal_back);
}

bool adapter_is_shown()
{
    return shown;
}

}
