// Draws the adapter model on the terminal. The terminal never wraps by itself (its own wrap is
// deferred, the PC's is not): every cell is put in place, and the model alone decides the layout.
//
// The screen is drawn when a frame is due, not at every change: the model's changes in between
// are owed, scrolls of the whole screen counted, and a frame draws only the rows that differ
// from what the terminal shows.
//
// Parts: the display's state, one record (what the terminal shows as drawn, the output on its
// way there, what is owed when the terminal is next taken or the next frame is due); the output
// buffer and the cells' drawing; holding the terminal (a screen that stands apart from the
// user's is drawn whole when the terminal is taken); the adapter's events; pausing and ending.
#include "platform/host/terminal/terminal_display.h"

#include <stdio.h>
#include <string.h>
#include <time.h>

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
constexpr size_t most_rows = 256;
constexpr size_t cell_bytes = 2;  // the character, then its attribute, as video memory holds them
constexpr int unknown = -1;
// A frame at most every this many milliseconds: a person sees no more, and a run with many
// warnings spends its time on the file, not on the terminal.
constexpr long frame_interval_ms = 40;
constexpr uint8_t blank = ' ';
constexpr uint8_t bright = 0x08;
constexpr int foreground_base = 30;
constexpr int bright_foreground_base = 90;
constexpr int background_base = 40;
// The PC numbers its colours blue, green, red; the terminal red, green, blue.
constexpr uint8_t terminal_colour_of[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// What the terminal shows, as far as the display knows: the cells of each known row, in the
// model's layout; a row not known is drawn whole.
struct Drawn {
    uint8_t cells[cell_bytes * most_cells];
    bool row_known[most_rows];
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
    // The model changed since the last frame, which was drawn at last_frame_ms.
    bool frame_owed;
    long last_frame_ms;
    // Lines the whole screen (of scroll_rows rows) scrolled up since the last frame: drawn holds
    // the cells as they stand once the terminal has scrolled as many.
    int scroll_owed;
    int scroll_rows;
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

long milliseconds_now()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

// The rows that hold count cells from first on are drawn whole in the next frame.
void forget(size_t first, size_t count)
{
    const size_t columns = display.drawn.columns > 0 ? display.drawn.columns : 1;
    for (size_t row = first / columns; row < most_rows && row * columns < first + count; ++row)
        display.drawn.row_known[row] = false;
}

void forget_all()
{
    memset(display.drawn.row_known, 0, sizeof display.drawn.row_known);
}

// Every cell as the model holds it now, every row known: the terminal is taken to show them.
void take_as_drawn(const host::ShownScreen& screen)
{
    const size_t cells = static_cast<size_t>(screen.columns) * screen.rows;
    memcpy(display.drawn.cells, screen.cells, cell_bytes * (cells < most_cells ? cells : most_cells));
    memset(display.drawn.row_known, 1, sizeof display.drawn.row_known);
    display.drawn.columns = screen.columns;
    display.drawn.rows = screen.rows;
}

void move_to(int row, int column)
{
    if (row == display.drawn.cursor_row && column == display.drawn.cursor_column)
        return;
    char command[32];  // room for any two numbers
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

// The user's screen goes up into the scrollback, whole; the terminal is blank after it, also where
// it is larger than the model.
void scroll_away_user_screen()
{
    scroll_terminal(display.terminal.rows);
    const host::ShownScreen screen = host::shown_screen();
    display.drawn.columns = screen.columns;
    display.drawn.rows = screen.rows;
    for (size_t i = 0; i < most_cells; ++i) {
        display.drawn.cells[cell_bytes * i] = blank;
        display.drawn.cells[cell_bytes * i + 1] = terminal_colours;
    }
    memset(display.drawn.row_known, 1, sizeof display.drawn.row_known);
    display.scroll_owed = 0;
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

// The scrolls of the whole screen since the last frame, at most a screenful: what scrolls
// further comes in blank and is drawn with the rows.
void scroll_as_owed()
{
    const int lines = display.scroll_owed < display.scroll_rows ? display.scroll_owed : display.scroll_rows;
    display.scroll_owed = 0;
    if (lines <= 0)
        return;
    if (display.scroll_rows == display.terminal.rows) {
        scroll_terminal(lines);
        return;
    }
    char region[24];
    snprintf(region, sizeof region, "\x1B[1;%dr", display.scroll_rows);
    send(region);
    display.drawn.cursor_row = unknown;
    scroll_at(display.scroll_rows - 1, lines);
    send("\x1B[r");
    display.drawn.cursor_row = unknown;
}

// One row's cells where they differ from what the terminal shows, or all of them where it is not
// known; afterwards the row is known.
void draw_row(const host::ShownScreen& screen, int row, int columns)
{
    const size_t start = cell_bytes * static_cast<size_t>(row) * screen.columns;
    const uint8_t* model = screen.cells + start;
    uint8_t* drawn = display.drawn.cells + start;
    const size_t bytes = cell_bytes * static_cast<size_t>(columns);
    const bool known = display.drawn.row_known[row];
    if (known && memcmp(model, drawn, bytes) == 0)
        return;
    for (int column = 0; column < columns; ++column) {
        const uint8_t* cell = model + cell_bytes * column;
        if (known && cell[0] == drawn[cell_bytes * column] && cell[1] == drawn[cell_bytes * column + 1])
            continue;
        move_to(row, column);
        use_attribute(cell[1]);
        send(host::glyph_of(cell[0]));
        // In its last column the terminal's cursor stays put; say where it is before the next cell.
        display.drawn.cursor_column = column + 1 < display.terminal.columns ? column + 1 : unknown;
    }
    memcpy(drawn, model, bytes);
    display.drawn.row_known[row] = true;
}

// A frame: the owed scrolls, the rows that changed, the cursor.
void draw_held()
{
    const host::ShownScreen screen = host::shown_screen();
    if (screen.columns != display.drawn.columns || screen.rows != display.drawn.rows) {
        forget_all();
        display.scroll_owed = 0;
        display.drawn.columns = screen.columns;
        display.drawn.rows = screen.rows;
    }
    scroll_as_owed();
    const int rows = shown_rows(screen);
    const int columns = shown_columns(screen);
    for (int row = 0; row < rows && static_cast<size_t>(row) < most_rows; ++row)
        draw_row(screen, row, columns);
    if (screen.columns > 0) {
        const int cursor_row = screen.cursor / screen.columns;
        const int cursor_column = screen.cursor % screen.columns;
        if (cursor_row < rows && cursor_column < columns)
            move_to(cursor_row, cursor_column);
    }
    send_waiting_output();
    display.frame_owed = false;
    display.last_frame_ms = milliseconds_now();
}

// What the terminal has not been sent yet is forgotten: where scrolls were owed, the terminal
// never scrolled, so none of its rows is known.
void drop_waiting_output()
{
    display.output_length = 0;
    if (display.scroll_owed > 0) {
        forget_all();
        display.scroll_owed = 0;
    }
}

// Draws when the terminal is free: another run's turn is never waited for in the middle of a run.
void draw_now()
{
    if (hold(TerminalTake::try_once))
        draw_held();
}

// The model changed: drawn now when a frame is due, or else owed until one is.
void draw_changes()
{
    display.frame_owed = true;
    if (milliseconds_now() - display.last_frame_ms >= frame_interval_ms)
        draw_now();
}

// The terminal scrolls by itself when the whole model moves up (within a scrolling region of the
// model's rows when the terminal has more), as many rows as it moved since the last frame, in the
// next frame; any other change of a window is drawn cell by cell. The row that comes in is drawn with its colours
// stated, whatever the terminal fills a new row with. A clear of the whole screen scrolls the user's screen away.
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
    if (held && lines < screen.rows && whole_screen && screen.rows <= display.terminal.rows &&
        screen.columns <= display.terminal.columns && screen.columns == display.drawn.columns &&
        screen.rows == display.drawn.rows && static_cast<size_t>(screen.rows) <= most_rows) {
        // More than a screenful scrolls every row away all the same.
        display.scroll_owed = display.scroll_owed + lines < screen.rows ? display.scroll_owed + lines : screen.rows;
        display.scroll_rows = screen.rows;
        const size_t kept_rows = static_cast<size_t>(screen.rows - lines);
        const size_t row_bytes = cell_bytes * screen.columns;
        memmove(display.drawn.cells, display.drawn.cells + lines * row_bytes, kept_rows * row_bytes);
        memmove(display.drawn.row_known, display.drawn.row_known + lines, kept_rows);
        memset(display.drawn.row_known + kept_rows, 0, lines);
        return;
    }
    for (int row = window.top; row <= window.bottom && row < screen.rows; ++row)
        forget(static_cast<size_t>(row) * screen.columns + window.left,
               static_cast<size_t>(window.right) - window.left + 1);
}

void mode_set()
{
    forget_all();
    draw_changes();
}

// The bell rings over the screen as it stands.
void bell()
{
    if (!host::terminal_is_held())
        return;
    if (display.frame_owed)
        draw_held();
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
    if (display.frame_owed)
        draw_held();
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
    drop_waiting_output();  // what is left of a drawing cut short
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
    take_as_drawn(shown_screen());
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
        draw_now();
}

void draw_owed_screen(OwedFrame frame)
{
    if (display.frame_owed &&
        (frame == OwedFrame::now || milliseconds_now() - display.last_frame_ms >= frame_interval_ms))
        draw_now();
}

}
