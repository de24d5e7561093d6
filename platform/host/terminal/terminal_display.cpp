// Draws the adapter model on the terminal. The terminal never wraps by itself (its own wrap is
// deferred, the PC's is not): every cell is put in place, and the model alone decides the layout.
//
// Parts: the display's state, one record (what the terminal shows as drawn, the output on its
// way there, what is owed when the terminal is next taken); the output buffer and the cells'
// drawing; holding the terminal (a screen that stands apart from the user's is drawn whole when
// the terminal is taken); the adapter's events; pausing and ending.
#include "platform/host/terminal/terminal_display.h"

#include <stdio.h>
#include <string.h>

#include "platform/host/files/replacement.h"
#include "platform/host/process.h"
#include "platform/host/terminal/cp437_glyphs.h"
#include "platform/host/terminal/job_control.h"
#include "platform/host/terminal/terminal.h"
#include "platform/pc_model/pc_adapter.h"

namespace {

using host::terminal_colours;
using host::TerminalTake;

constexpr size_t most_cells = host::video_memory_size / 2;
constexpr uint32_t unknown_cell = 0xFFFFFFFF;
constexpr int unknown = -1;
constexpr uint8_t blank = ' ';
constexpr uint8_t bright = 0x08;
constexpr int foreground_base = 30;
constexpr int bright_foreground_base = 90;
constexpr int background_base = 40;
// The PC numbers its colours blue, green, red; the terminal red, green, blue.
constexpr uint8_t terminal_colour_of[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr uint32_t blank_cell = blank | terminal_colours << 8;

// What the terminal shows, as far as the display knows.
struct Drawn {
    uint32_t cells[most_cells];
    uint8_t columns;  // the model's size the cells were drawn for
    uint8_t rows;
    int cursor_row;
    int cursor_column;
    int attribute;
};

constexpr size_t output_size = 16 * 1024;

// Everything the display knows, in one record.
struct DisplayState {
    Drawn drawn;
    host::TerminalSize terminal;
    bool shown;
    // The model has been cleared: it no longer stands on what the user's terminal showed.
    bool model_cleared;
    // The terminal shows something else than drawn says: when taken, its screen is scrolled away
    // into the scrollback and every cell is drawn.
    bool redraw_whole;
    // The cursor was placed while the terminal could not be asked: a fresh line opens when it is
    // taken.
    bool fresh_line_needed;
    // The terminal was given back to wait for the run's turn: it is not taken again before the turn is.
    bool waited_for_turn;
    // What is on its way to the terminal, written out whole.
    uint8_t output[output_size];
    size_t output_length;
};

DisplayState display;

void send_waiting_output()
{
    host::write_to_terminal(display.output, display.output_length);
    display.output_length = 0;
}

void send(const char* text)
{
    const size_t length = strlen(text);
    if (display.output_length + length > sizeof display.output)
        send_waiting_output();
    for (size_t i = 0; i < length; ++i)
        display.output[display.output_length + i] = text[i];
    display.output_length += length;
}

void forget(size_t first, size_t count)
{
    for (size_t i = first; i < first + count && i < most_cells; ++i)
        display.drawn.cells[i] = unknown_cell;
}

void move_to(int row, int column)
{
    if (row == display.drawn.cursor_row && column == display.drawn.cursor_column)
        return;
    char command[24];
    snprintf(command, sizeof command, "\x1B[%d;%dH", row + 1, column + 1);
    send(command);
    display.drawn.cursor_row = row;
    display.drawn.cursor_column = column;
}

// Each change states every colour afresh, so nothing of the terminal's state carries over.
void use_attribute(uint8_t attribute)
{
    if (attribute == display.drawn.attribute)
        return;
    display.drawn.attribute = attribute;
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
    return screen.rows < display.terminal.rows ? screen.rows : display.terminal.rows;
}

int shown_columns(const host::ShownScreen& screen)
{
    return screen.columns < display.terminal.columns ? screen.columns : display.terminal.columns;
}

// The rows above bottom_row (counted from 0) scroll up by lines rows, in the terminal's colours.
void scroll_at(int bottom_row, int lines)
{
    use_attribute(terminal_colours);
    move_to(bottom_row, 0);
    for (int i = 0; i < lines; ++i)
        send("\x1B"
             "D");
}

// The terminal's whole screen scrolls up by lines rows at its bottom.
void scroll_terminal(int lines)
{
    scroll_at(display.terminal.rows - 1, lines);
}

// A cell of the model as the drawn copy keeps it: character and attribute in one number.
uint32_t cell_at(const host::ShownScreen& screen, size_t index)
{
    return static_cast<uint32_t>(screen.cells[2 * index] | screen.cells[2 * index + 1] << 8);
}

// The user's screen goes up into the scrollback, whole; the terminal is blank after it, also where
// it is larger than the model.
void scroll_away_user_screen()
{
    scroll_terminal(display.terminal.rows);
    const host::ShownScreen screen = host::shown_screen();
    display.drawn.columns = screen.columns;
    display.drawn.rows = screen.rows;
    for (size_t i = 0; i < most_cells; ++i)
        display.drawn.cells[i] = blank_cell;
}

// A cursor row of the terminal below the model's last row is brought up to it by scrolling the
// terminal, so that what is written at the cursor lands beside what the terminal showed there.
int row_in_model(int terminal_row, const host::ShownScreen& screen)
{
    const int beyond = terminal_row - (screen.rows - 1);
    if (beyond <= 0)
        return terminal_row;
    scroll_terminal(beyond);
    return screen.rows - 1;
}

void taken()
{
    display.drawn.cursor_row = unknown;
    display.drawn.cursor_column = unknown;
    display.drawn.attribute = unknown;
    send("\x1B[?7l");
    if (display.fresh_line_needed) {
        row_in_model(display.terminal.rows, host::shown_screen());
        display.fresh_line_needed = false;
    }
    if (display.redraw_whole) {
        scroll_away_user_screen();
        display.redraw_whole = false;
    }
}

bool hold(TerminalTake take)
{
    if (host::terminal_is_held())
        return true;
    if (!host::take_terminal(take))
        return false;
    taken();
    return true;
}

void draw_held()
{
    const host::ShownScreen screen = host::shown_screen();
    if (screen.columns != display.drawn.columns || screen.rows != display.drawn.rows) {
        forget(0, most_cells);
        display.drawn.columns = screen.columns;
        display.drawn.rows = screen.rows;
    }
    const int rows = shown_rows(screen);
    const int columns = shown_columns(screen);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const size_t index = static_cast<size_t>(row) * screen.columns + static_cast<size_t>(column);
            const uint32_t cell = cell_at(screen, index);
            if (display.drawn.cells[index] == cell)
                continue;
            move_to(row, column);
            use_attribute(static_cast<uint8_t>(cell >> 8));
            send(host::glyph_of(static_cast<uint8_t>(cell)));
            display.drawn.cells[index] = cell;
            // In its last column the terminal's cursor stays put; say where it is before the next cell.
            display.drawn.cursor_column = column + 1 < display.terminal.columns ? column + 1 : unknown;
        }
    }
    if (screen.columns > 0) {
        const int cursor_row = screen.cursor / screen.columns;
        const int cursor_column = screen.cursor % screen.columns;
        if (cursor_row < rows && cursor_column < columns)
            move_to(cursor_row, cursor_column);
    }
    send_waiting_output();
}

// Draws when the terminal is free: another run's turn is never waited for in the middle of a run.
void draw_changes()
{
    if (hold(TerminalTake::try_once))
        draw_held();
}

// The terminal scrolls by itself when the whole model moves up one row (within a scrolling region
// of the model's rows when the terminal has more); any other change of a window is drawn cell by
// cell. The row that comes in is drawn with its colours stated, whatever the terminal fills a new
// row with. A clear of the whole screen scrolls the user's screen away.
void scrolled_up(uint8_t lines, bios::Window window)
{
    const host::ShownScreen screen = host::shown_screen();
    const bool whole_screen =
        window.top == 0 && window.left == 0 && window.bottom + 1 == screen.rows && window.right + 1 == screen.columns;
    const bool held = host::terminal_is_held();
    if (lines == 0 && whole_screen) {
        display.model_cleared = true;
        if (held)
            scroll_away_user_screen();
        else
            display.redraw_whole = true;
        return;
    }
    if (held && lines == 1 && whole_screen && screen.rows <= display.terminal.rows &&
        screen.columns <= display.terminal.columns && screen.columns == display.drawn.columns &&
        screen.rows == display.drawn.rows) {
        if (screen.rows == display.terminal.rows) {
            scroll_terminal(1);
        } else {
            char region[24];
            snprintf(region, sizeof region, "\x1B[1;%dr", screen.rows);
            send(region);
            display.drawn.cursor_row = unknown;
            scroll_at(screen.rows - 1, 1);
            send("\x1B[r");
            display.drawn.cursor_row = unknown;
        }
        const size_t kept = static_cast<size_t>(screen.rows - 1) * screen.columns;
        memmove(display.drawn.cells, display.drawn.cells + screen.columns, kept * sizeof display.drawn.cells[0]);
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
    if (!host::terminal_is_held())
        return;
    send("\a");
    send_waiting_output();
}

// Only a message written before any clear needs the real cursor: then the terminal is waited for
// (never while this run holds its turn at the temporary file) and asked. Without an answer the
// message gets a fresh line.
void place_cursor(uint8_t& row, uint8_t& column)
{
    const host::ShownScreen screen = host::shown_screen();
    if (!hold(host::holds_its_turn() ? TerminalTake::try_once : TerminalTake::wait)) {
        display.fresh_line_needed = true;
        row = static_cast<uint8_t>(screen.rows - 1);
        column = 0;
        return;
    }
    uint16_t answered_row = display.terminal.rows;
    uint16_t answered_column = 0;
    if (!host::ask_terminal_cursor(answered_row, answered_column)) {
        answered_row = display.terminal.rows;
        answered_column = 0;
    }
    row = static_cast<uint8_t>(row_in_model(answered_row, screen));
    column = static_cast<uint8_t>(answered_column < screen.columns ? answered_column : screen.columns - 1);
    send_waiting_output();
}

enum class Pending : uint8_t { drawn, dropped };

void give_back(Pending pending)
{
    if (!host::terminal_is_held())
        return;
    if (pending == Pending::drawn)
        draw_held();
    display.output_length = 0;  // what is left of a drawing cut short
    static const char terminal_as_usual[] = "\x1B[0m\x1B[?7h";
    host::write_to_terminal(reinterpret_cast<const uint8_t*>(terminal_as_usual),
                            sizeof terminal_as_usual - 1,
                            host::TerminalWrite::giving_back);
    host::release_terminal();
    display.redraw_whole = display.model_cleared;
}

// The run's screen is shown before it ends: it waits its turn, in the background too, unless a
// signal comes meanwhile that ends the wait.
void finish_screen()
{
    while (!hold(TerminalTake::wait_at_end)) {
        if (!host::job_control_noted())
            return;
        host::at_job_control_point();
    }
    give_back(Pending::drawn);
}

const host::AdapterWatcher display_watcher = {draw_changes, scrolled_up, mode_set, bell, place_cursor};

}

namespace host {

void show_adapter_on_terminal()
{
    display.terminal = terminal_size();
    const ShownScreen screen = shown_screen();
    const size_t cells = static_cast<size_t>(screen.columns) * screen.rows;
    for (size_t i = 0; i < cells && i < most_cells; ++i)
        display.drawn.cells[i] = cell_at(screen, i);
    display.drawn.columns = screen.columns;
    display.drawn.rows = screen.rows;
    display.shown = true;
    watch_adapter(&display_watcher);
    at_terminate(finish_screen);
    if (hold(TerminalTake::try_once))
        send_waiting_output();
}

bool adapter_is_shown()
{
    return display.shown;
}

void give_screen_back(ScreenPause pause)
{
    if (pause == ScreenPause::wait_for_turn)
        display.waited_for_turn = true;
    give_back(pause == ScreenPause::wait_for_turn ? Pending::drawn : Pending::dropped);
}

void show_screen_again()
{
    if (!display.shown)
        return;
    give_back(Pending::dropped);
    if (!display.waited_for_turn || holds_its_turn())
        draw_changes();
}

}
