// The console's screen output, runs of cells at a time, against a model that follows the PC's
// cursor rules one character at a time: after thousands of writes of every kind of character, in
// every screen shape, the cells, their attributes, the cursor and what the adapter told its watcher
// (scrolls, bells and the hardware cursor at each of its moves) must be the same.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "console/console_device.h"
#include "console/console_screen.h"
#include "platform/pc_model/pc_adapter.h"

namespace {

constexpr uint8_t bell = 0x07;
constexpr uint8_t backspace = 0x08;
constexpr uint8_t line_feed = 0x0A;
constexpr uint8_t carriage_return = 0x0D;

// What the watcher was told, in order, as text: one entry an event.
std::vector<std::string> events;

// The callbacks take no context argument, so they share the events list above, and the test has to
// empty it before each shape.
void cursor_moved()
{
    // The cursor is a cell number counted row by row: row 2, column 5 on 80 columns is 165.
    // ModelScreen::write builds the same text from its own row and column.
    events.push_back("cursor " + std::to_string(host::shown_screen().cursor));
}

void scrolled_up(uint8_t lines, bios::Window window)
{
    events.push_back("scroll " + std::to_string(lines) + " " + std::to_string(window.top) + "," +
                     std::to_string(window.left) + "-" + std::to_string(window.bottom) + "," +
                     std::to_string(window.right));
}

void rang()
{
    events.push_back("bell");
}

// The null entries are notices this test does not record.
const host::AdapterWatcher recording_watcher{cursor_moved, scrolled_up, nullptr, rang, nullptr};

// The screen as the PC's cursor rules make it, one character at a time.
struct ModelScreen {
    int columns;
    int rows;
    uint8_t attribute;
    std::vector<uint8_t> cells;  // character, then attribute, row after row
    int row;
    int column;
    // Inside the struct this name hides the list the watcher fills, so the model's entries stay
    // apart until the two are compared.
    std::vector<std::string> events;

    // Moves down and keeps the column, as a bare line feed does. On the last row the cursor stays
    // and the cells move up instead.
    void feed_line()
    {
        if (row + 1 < rows) {
            ++row;
            return;
        }
        const size_t row_bytes = 2 * static_cast<size_t>(columns);
        // Dropping the first row and adding a blank one at the end keeps the size of cells
        // unchanged; on 80 columns both are 160 bytes.
        cells.erase(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(row_bytes));
        for (int i = 0; i < columns; ++i) {
            cells.push_back(' ');
            cells.push_back(attribute);
        }
        // Must match the text scrolled_up makes, letter for letter: an 80x25 screen gives "scroll
        // 1 0,0-24,79".
        events.push_back("scroll 1 0,0-" + std::to_string(rows - 1) + "," + std::to_string(columns - 1));
    }

    // When codes are shown rather than acted on, the four control characters fall through to the
    // last branch and are stored like letters.
    void put(uint8_t character, platform::ControlCodes codes)
    {
        const bool acted_on = codes == platform::ControlCodes::acted_on;
        if (acted_on && character == bell) {
            events.push_back("bell");
        } else if (acted_on && character == backspace) {
            // A backspace stops at column 0 without going back to the row above, and it erases
            // nothing.
            if (column > 0)
                --column;
        } else if (acted_on && character == line_feed) {
            feed_line();
        } else if (acted_on && character == carriage_return) {
            column = 0;
        } else {
            // Two bytes a cell: row 24, column 79 of 80 columns is cell 1999, so its character is
            // at 3998 and its attribute at 3999.
            const size_t at = 2 * (static_cast<size_t>(row) * columns + column);
            cells[at] = character;
            cells[at + 1] = attribute;
            // The wrap comes right after the last column is filled, not with the next character.
            // On the 81x7 screen a letter put at row 6, column 80 scrolls at once and leaves the
            // cursor at row 6, column 0.
            if (++column >= columns) {
                column = 0;
                feed_line();
            }
        }
    }

    void write(const std::vector<uint8_t>& text, platform::ControlCodes codes)
    {
        for (uint8_t character : text)
            put(character, codes);
        // One cursor entry for a whole write, after its scrolls and bells, and none for an empty
        // write. This fixes how often the console may move the hardware cursor.
        if (!text.empty())
            events.push_back("cursor " + std::to_string(row * columns + column));
    }
};

// Mostly letters, with every character that has a cursor rule and a few that have none.
std::vector<uint8_t> random_text(std::mt19937& random, size_t length)
{
    static const uint8_t others[] = {bell, backspace, line_feed, carriage_return, '\t', 0x00, 0x1A, 0xFF, 0xB0, ' '};
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<int> letter('A', 'z');
    std::uniform_int_distribution<size_t> other(0, sizeof others - 1);
    std::vector<uint8_t> text;
    // About eight in ten are from 'A' to 'z', the rest from the list above, so line feeds and
    // wraps both come up often.
    for (size_t i = 0; i < length; ++i)
        text.push_back(kind(random) < 8 ? static_cast<uint8_t>(letter(random)) : others[other(random)]);
    return text;
}

struct ShapeCase {
    const char* name;
    host::AdapterStart start;
    bool waits_for_retrace;
};

TEST(ConsoleScreenModel, RunsOfCellsLeaveWhatOneCharacterAtATimeWould)
{
    // The starting cursors lie in various places, some on the last row or in the last column, so
    // that scrolling or wrapping begins early. The 81-column shape starts in its very last cell.
    const ShapeCase cases[] = {
        {"80x25 colour", {3, 80, 25, true, 0x07, 24, 0}, false},
        {"40x25", {1, 40, 25, true, 0x1F, 3, 39}, false},
        {"80x50", {3, 80, 50, true, 0x07, 10, 70}, false},
        {"81x7, odd width", {3, 81, 7, true, 0x2E, 6, 80}, false},
        {"no EGA BIOS: retrace waits", {3, 80, 25, false, 0x07, 24, 5}, true},
        {"monochrome", {7, 80, 25, false, 0x70, 12, 40}, false},
    };
    for (const ShapeCase& shape : cases) {
        SCOPED_TRACE(shape.name);
        host::start_adapter(shape.start);
        console_init();
        // Taken after console_init, so the model begins with whatever the start-up left in the
        // cells.
        const host::ShownScreen start = host::shown_screen();
        ModelScreen model{start.columns,
                          start.rows,
                          text_attribute,
                          std::vector<uint8_t>(start.cells, start.cells + 2 * start.columns * start.rows),
                          shape.start.cursor_row,
                          shape.start.cursor_column,
                          {}};
        // Cleared and watched only now, so nothing told during the start-up of this shape or by
        // the one before is counted.
        events.clear();
        host::watch_adapter(&recording_watcher);
        // The fixed seed gives every shape the same texts and makes a failure repeatable.
        std::mt19937 random(2024);
        // From an empty write to 243 characters, which is three full rows at 81 columns and just
        // over six at 40.
        std::uniform_int_distribution<size_t> length(0, 3 * 81);
        for (int write = 0; write < 2000; ++write) {
            const std::vector<uint8_t> text = random_text(random, length(random));
            // Writes 0, 7, 14 and so on show the control codes as characters, 286 of the 2000.
            const platform::ControlCodes codes =
                write % 7 == 0 ? platform::ControlCodes::shown : platform::ControlCodes::acted_on;
            put_on_screen(text.data(), static_cast<uint16_t>(text.size()), codes);
            model.write(text, codes);
        }
        host::watch_adapter(nullptr);
        const host::ShownScreen screen = host::shown_screen();
        // The sizes are asserted first because the comparison below reads as many bytes of the
        // screen as the model holds.
        ASSERT_EQ(screen.columns, model.columns);
        ASSERT_EQ(screen.rows, model.rows);
        EXPECT_EQ(std::vector<uint8_t>(screen.cells, screen.cells + model.cells.size()), model.cells);
        uint8_t row = 0;
        uint8_t column = 0;
        // This is the position the BIOS keeps; the hardware cursor is checked through the events.
        bios::get_cursor(row, column);
        EXPECT_EQ(row, model.row);
        EXPECT_EQ(column, model.column);
        EXPECT_EQ(events, model.events);
        // Works both ways: a shape that needs no waits must not have read the status port even
        // once.
        EXPECT_EQ(host::adapter.status_reads > 0, shape.waits_for_retrace);
        if (shape.waits_for_retrace) {
            EXPECT_EQ(host::adapter.stores_outside_guarded_retrace, 0u) << "a store not made under cli in a retrace";
            EXPECT_FALSE(host::adapter.interrupts_disabled) << "interrupts left off";
        }
    }
}

}
