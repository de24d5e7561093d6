// The model on the console: its cells start as the window's, and each time the hardware cursor
// moves, the cells that differ from what the window shows are written to it in runs (in the PC
// font's glyphs of code page 437), then the cursor follows. Nothing of the console's settings is
// changed, so it is left as it was found.
#include "platform/windows/console_screen.h"

#include <windows.h>

#include <string.h>

#include "platform/pc_layout.h"
#include "platform/pc_model/pc_adapter.h"

namespace {

constexpr uint16_t most_columns = 255;
constexpr uint8_t unseen_attribute = 0x07;
constexpr uint8_t unknown_glyph = '?';

HANDLE console;
bool shown;
SMALL_RECT window;  // the part of the console's buffer the model stands for
wchar_t glyphs[256];
// What the window shows, cell for cell as the model holds them: character, then attribute.
uint8_t drawn[host::video_memory_size];

void load_glyphs()
{
    char codes[256];
    for (int code = 0; code < 256; ++code)
        codes[code] = static_cast<char>(code);
    if (MultiByteToWideChar(437, MB_USEGLYPHCHARS, codes, 256, glyphs, 256) != 256) {
        for (int code = 0; code < 256; ++code)
            glyphs[code] = static_cast<wchar_t>(code < 0x80 ? code : unknown_glyph);
    }
    glyphs[0] = L' ';
}

uint8_t code_of(wchar_t shown_character)
{
    for (int code = 0; code < 256; ++code) {
        if (glyphs[code] == shown_character)
            return static_cast<uint8_t>(code);
    }
    return unknown_glyph;
}

// The window's cells into the model and into what is drawn: unchanged cells are never written.
void read_window(uint8_t columns, uint8_t rows)
{
    static CHAR_INFO cells[host::video_memory_size / 2];
    SMALL_RECT region = window;
    if (!ReadConsoleOutputW(console, cells, COORD{columns, rows}, COORD{0, 0}, &region))
        return;
    uint8_t* model = host::cell(0, 0);
    for (uint32_t i = 0; i < static_cast<uint32_t>(columns) * rows; ++i) {
        model[2 * i] = code_of(cells[i].Char.UnicodeChar);
        model[2 * i + 1] = static_cast<uint8_t>(cells[i].Attributes);
    }
    memcpy(drawn, model, 2 * static_cast<uint32_t>(columns) * rows);
}

// Each row's cells from the first that differs to the last, then the cursor.
void draw()
{
    const host::ShownScreen screen = host::shown_screen();
    static CHAR_INFO run[most_columns];
    for (uint8_t row = 0; row < screen.rows; ++row) {
        const uint32_t start = 2 * static_cast<uint32_t>(row) * screen.columns;
        int first = -1;
        int last = -1;
        for (int column = 0; column < screen.columns; ++column) {
            const uint32_t at = start + 2 * static_cast<uint32_t>(column);
            if (screen.cells[at] != drawn[at] || screen.cells[at + 1] != drawn[at + 1]) {
                if (first < 0)
                    first = column;
                last = column;
            }
        }
        if (first < 0)
            continue;
        for (int column = first; column <= last; ++column) {
            const uint32_t at = start + 2 * static_cast<uint32_t>(column);
            run[column - first].Char.UnicodeChar = glyphs[screen.cells[at]];
            run[column - first].Attributes = screen.cells[at + 1];
            drawn[at] = screen.cells[at];
            drawn[at + 1] = screen.cells[at + 1];
        }
        SMALL_RECT region{static_cast<SHORT>(window.Left + first),
                          static_cast<SHORT>(window.Top + row),
                          static_cast<SHORT>(window.Left + last),
                          static_cast<SHORT>(window.Top + row)};
        WriteConsoleOutputW(console, run, COORD{static_cast<SHORT>(last - first + 1), 1}, COORD{0, 0}, &region);
    }
    const uint16_t cursor_row = static_cast<uint16_t>(screen.cursor / screen.columns);
    const uint16_t cursor_column = static_cast<uint16_t>(screen.cursor % screen.columns);
    if (cursor_row < screen.rows)
        SetConsoleCursorPosition(
            console,
            COORD{static_cast<SHORT>(window.Left + cursor_column), static_cast<SHORT>(window.Top + cursor_row)});
}

void ring_bell()
{
    DWORD written = 0;
    WriteConsoleW(console, L"\a", 1, &written, nullptr);
}

const host::AdapterWatcher console_watcher = {draw, nullptr, nullptr, ring_bell, nullptr};

}

namespace win {

void start_screen()
{
    load_glyphs();
    console = GetStdHandle(STD_ERROR_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO information;
    if (!GetConsoleScreenBufferInfo(console, &information)) {
        host::start_adapter(host::start_for_display(0, 0, unseen_attribute));
        return;
    }
    host::AdapterStart start =
        host::start_for_display(static_cast<uint16_t>(information.srWindow.Right - information.srWindow.Left + 1),
                                static_cast<uint16_t>(information.srWindow.Bottom - information.srWindow.Top + 1),
                                static_cast<uint8_t>(information.wAttributes));
    const uint8_t columns = start.columns;
    const uint8_t rows = start.rows;
    window = SMALL_RECT{information.srWindow.Left,
                        information.srWindow.Top,
                        static_cast<SHORT>(information.srWindow.Left + columns - 1),
                        static_cast<SHORT>(information.srWindow.Top + rows - 1)};
    int cursor_row = information.dwCursorPosition.Y - window.Top;
    int cursor_column = information.dwCursorPosition.X - window.Left;
    cursor_row = cursor_row < 0 ? 0 : cursor_row >= rows ? rows - 1 : cursor_row;
    cursor_column = cursor_column < 0 ? 0 : cursor_column >= columns ? columns - 1 : cursor_column;
    start.cursor_row = static_cast<uint8_t>(cursor_row);
    start.cursor_column = static_cast<uint8_t>(cursor_column);
    host::start_adapter(start);
    read_window(columns, rows);
    shown = true;
    host::watch_adapter(&console_watcher);
}

bool screen_is_shown()
{
    return shown;
}

}
