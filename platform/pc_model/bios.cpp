// The BIOS video services over the host's PC adapter model, and the keyboard services over the
// terminal: a key in the keyboard buffer is a byte typed and not yet read.
#include "platform/bios.h"

#include <string.h>

#include "platform/pc_layout.h"
#include "platform/pc_model/pc_adapter.h"
#include "target/model_calls.h"

namespace {

using host::adapter;

constexpr uint8_t bell_character = 0x07;
constexpr uint8_t default_attribute = 0x07;
// What setting a mode gives: 40 or 80 columns by the mode, always 25 rows.
constexpr uint8_t narrow_columns = 40;
constexpr uint8_t wide_columns = 80;
constexpr uint8_t rows_after_mode_set = 25;

// Any scroll but a turn of the whole screen. A window as wide as the screen is one block of
// memory, moved at once and blanked at its end at once; a narrower one goes row by row.
[[gnu::noinline]] void move_window_up(uint8_t lines, uint8_t attribute, bios::Window window)
{
    const int height = window.bottom - window.top + 1;
    if (lines == 0 || lines >= height)
        lines = static_cast<uint8_t>(height);
    const size_t row_bytes = 2 * static_cast<size_t>(window.right - window.left + 1);
    const int kept_rows = height - lines;
    if (window.left == 0 && row_bytes == 2 * static_cast<size_t>(host::columns())) {
        uint8_t* top = host::cell(window.top, 0);
        memmove(top, top + lines * row_bytes, static_cast<size_t>(kept_rows) * row_bytes);
        host::blank_cells(top + kept_rows * row_bytes, lines * row_bytes, attribute);
    } else {
        for (int row = window.top; row <= window.bottom; ++row) {
            uint8_t* target = host::cell(static_cast<uint8_t>(row), window.left);
            if (row + lines <= window.bottom)
                memcpy(target, host::cell(static_cast<uint8_t>(row + lines), window.left), row_bytes);
            else
                host::blank_cells(target, row_bytes, attribute);
        }
    }
    host::tell(&host::AdapterWatcher::scrolled_up, lines == height ? static_cast<uint8_t>(0) : lines, window);
}

}

namespace bios {

VideoMode get_video_mode()
{
    host::at_platform_call();
    return VideoMode{.mode = host::mode(), .columns = host::columns()};
}

void set_video_mode(uint8_t mode)
{
    host::at_platform_call();
    const uint8_t columns = mode <= pc::last_40_column_mode ? narrow_columns : wide_columns;
    host::AdapterStart start{.mode = mode,
                             .columns = columns,
                             .rows = rows_after_mode_set,
                             .has_ega_bios = adapter.has_ega_bios,
                             .attribute = default_attribute,
                             .cursor_row = 0,
                             .cursor_column = 0};
    host::start_adapter(start);
    host::tell(&host::AdapterWatcher::mode_set);
}

// As the BIOS does, the hardware cursor follows.
void set_cursor(uint8_t row, uint8_t column)
{
    host::at_platform_call();
    adapter.cursor_unplaced = false;
    host::store_cursor(row, column);
    host::tell(&host::AdapterWatcher::cursor_moved);
}

void get_cursor(uint8_t& row, uint8_t& column)
{
    host::at_platform_call();
    host::place_cursor();
    column = adapter.bios_data[pc::cursor_offset];
    row = adapter.bios_data[pc::cursor_offset + 1];
}

// A screen full of warnings scrolls once per line: the whole screen turns its rows at once.
void scroll_up(uint8_t lines, uint8_t attribute, Window window)
{
    host::at_platform_call();
    if (lines == 0 || lines >= adapter.rows || window.top != 0 || window.left != 0 ||
        window.bottom + 1 != adapter.rows || window.right + 1 != host::columns()) {
        move_window_up(lines, attribute, window);
        return;
    }
    host::turn_screen_up(lines, attribute);
    host::tell(&host::AdapterWatcher::scrolled_up, lines, window);
}

// Every cell of an unplaced cursor's screen is the same: the cell under it is read where it is.
uint16_t read_cell()
{
    host::at_platform_call();
    const uint8_t* under = host::cell(adapter.bios_data[pc::cursor_offset + 1], adapter.bios_data[pc::cursor_offset]);
    return static_cast<uint16_t>(under[0] | under[1] << 8);
}

void write_cell(uint8_t character, uint8_t attribute)
{
    host::at_platform_call();
    uint8_t row;
    uint8_t column;
    get_cursor(row, column);
    uint8_t* under = host::cell(row, column);
    under[0] = character;
    under[1] = attribute;
}

// Of the teletype output only the bell is used.
void teletype(uint8_t character)
{
    host::at_platform_call();
    if (character == bell_character)
        host::tell(&host::AdapterWatcher::bell);
}

uint8_t font_last_row()
{
    host::at_platform_call();
    return adapter.has_ega_bios ? static_cast<uint8_t>(adapter.rows - 1) : 0;
}

bool key_available()
{
    host::at_platform_call();
    return host::terminal_key_pending();
}

uint16_t read_key()
{
    host::at_platform_call();
    return host::read_terminal_key();
}

}
