// The console code on the adapter model: start states and message sequences against the cells,
// their attributes and the cursor.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "console/console_device.h"
#include "console/console_screen.h"
#include "platform/pc_model/pc_adapter.h"
#include "support/short_string_text.h"
#include "support/shown_screen_text.h"

namespace {

// Outside the range of a byte, so it cannot be mistaken for a real attribute, 0 included.
constexpr int no_attribute = -1;

struct CellAttribute {
    int row;
    int column;
    uint8_t attribute;
};

struct ScreenCase {
    const char* name;
    host::AdapterStart start;
    int attribute_under_cursor;  // no_attribute: as the start fills every cell
    bool clear_first;
    std::vector<std::string> messages;  // each written as one console line
    int columns;
    int rows;
    std::vector<std::pair<int, std::string>> texts;  // every other row blank
    std::vector<CellAttribute> attributes;
    int cursor_row;
    int cursor_column;
    bool waits_for_retrace;
};

// The -1 defaults are no valid size or position, so a field left unfilled cannot pass for a
// result.
struct Seen {
    int columns = -1;
    int rows = -1;
    std::vector<std::string> texts;
    int cursor_row = -1;
    int cursor_column = -1;
    int hardware_row = -1;
    int hardware_column = -1;
};

// Reads the adapter as it stands now, so it must be called before the next case starts the adapter
// afresh. The attribute is the second byte of a cell.
int attribute_at(int row, int column)
{
    const host::ShownScreen screen = host::shown_screen();
    return screen.cells[2 * (row * screen.columns + column) + 1];
}

// Plays one case and returns what the screen shows at the end. The order matters: the adapter's
// start and the attribute under the cursor have to be in place before console_init, and the
// optional clearing comes before the first message.
Seen run_case(const ScreenCase& screen_case, int screen_rows)
{
    host::start_adapter(screen_case.start);
    if (screen_case.attribute_under_cursor != no_attribute) {
        const host::ShownScreen screen = host::shown_screen();
        // With the cursor at row 24, column 0 of 80 columns the cell begins at byte 3840, and its
        // attribute is byte 3841.
        const int offset = 2 * (screen_case.start.cursor_row * screen.columns + screen_case.start.cursor_column);
        // shown_screen gives the cells as const, but they are the adapter's own memory, and
        // writing there stands in for what an earlier program left. Only this one cell changes;
        // the others keep the attribute of the start.
        const_cast<uint8_t*>(screen.cells)[offset + 1] = static_cast<uint8_t>(screen_case.attribute_under_cursor);
    }
    console_init();
    if (screen_case.clear_first)
        clear_screen();
    for (const std::string& message : screen_case.messages) {
        standard_output.write_text(byte_view(message), 0);
        // Ends the line after the text, so a message that fills its row exactly has already
        // wrapped and leaves an empty row behind it.
        standard_output.end_line();
    }
    Seen seen;
    const host::ShownScreen screen = host::shown_screen();
    seen.columns = screen.columns;
    // The BIOS gives the number of the last row, 42 for a screen of 43, and a 0 is taken as 25
    // rows. The case without an EGA BIOS expects 25 this way although its start names 50.
    seen.rows = bios::font_last_row() == 0 ? 25 : bios::font_last_row() + 1;
    // Reads as many rows as the case expects, so the list has the same length as the expected one.
    for (int row = 0; row < screen_rows; ++row)
        seen.texts.push_back(row_text(screen, row));
    uint8_t row = 0;
    uint8_t column = 0;
    bios::get_cursor(row, column);
    seen.cursor_row = row;
    seen.cursor_column = column;
    // Splits the cell number back into row and column: on 80 columns, 1920 is row 24, column 0.
    seen.hardware_row = screen.cursor / screen.columns;
    seen.hardware_column = screen.cursor % screen.columns;
    return seen;
}

// Exactly one row of 80 columns, to meet the wrap at the last column with nothing after it.
const std::string eighty(80, 'e');
// Five more than a 40-column row holds, so the message goes on for five characters in the next
// row.
const std::string forty_five(45, 'f');

// Rows and columns count from 0, and the expected cursor is where the line end after the last
// message leaves it. A text written on the last row is therefore expected one row higher: "abc" at
// row 24 scrolls to row 23, and the cursor stays on 24.
std::vector<ScreenCase> screen_cases()
{
    // Two cases traced. From row 2, column 75, "abcde" fills columns 75 to 79, "fgh" goes to row
    // 3, and the line end leaves the cursor on row 4. In the full-row case 80 characters fill row
    // 0 and wrap to row 1, the line end moves to row 2, "next" is written there, and the cursor
    // ends on row 3.
    return {
        {"graphics mode becomes 80x25 text, blanked",
         {0x13, 40, 25, true, 0x1F, 5, 5},
         no_attribute,
         false,
         {"Could not locate x"},
         80,
         25,
         {{0, "Could not locate x"}},
         {{0, 0, 0x07}, {24, 79, 0x07}},
         1,
         0,
         false},
        {"40 columns kept, messages wrap there",
         {1, 40, 25, true, 0x07, 0, 0},
         no_attribute,
         true,
         {forty_five},
         40,
         25,
         {{0, std::string(40, 'f')}, {1, std::string(5, 'f')}},
         {},
         2,
         0,
         false},
        {"a message begun near the row's end wraps at its last column",
         {3, 80, 25, true, 0x07, 2, 75},
         no_attribute,
         false,
         {"abcdefgh"},
         80,
         25,
         {{2, std::string(75, ' ') + "abcde"}, {3, "fgh"}},
         {},
         4,
         0,
         false},
        {"43 rows kept, no scroll before the last",
         {3, 80, 43, true, 0x07, 41, 0},
         no_attribute,
         false,
         {"abc"},
         80,
         43,
         {{41, "abc"}},
         {},
         42,
         0,
         false},
        {"50 rows scroll only past the last",
         {3, 80, 50, true, 0x07, 49, 0},
         no_attribute,
         false,
         {"abc"},
         80,
         50,
         {{48, "abc"}},
         {},
         49,
         0,
         false},
        {"exactly full row leaves an empty row",
         {3, 80, 25, true, 0x07, 0, 0},
         no_attribute,
         true,
         {eighty, "next"},
         80,
         25,
         {{0, eighty}, {2, "next"}},
         {},
         3,
         0,
         false},
        {"scrolling brings a blank row in text_attribute",
         {3, 80, 25, true, 0x07, 24, 0},
         0x1E,
         false,
         {"abc"},
         80,
         25,
         {{23, "abc"}},
         {{23, 0, 0x1E}, {23, 3, 0x07}, {24, 0, 0x1E}, {24, 79, 0x1E}, {22, 0, 0x07}},
         24,
         0,
         false},
        {"white on blue clears blue and writes white on blue",
         {3, 80, 25, true, 0x07, 3, 7},
         0x1F,
         true,
         {"hi"},
         80,
         25,
         {{0, "hi"}},
         {{0, 0, 0x1F}, {0, 2, 0x1F}, {24, 79, 0x1F}},
         1,
         0,
         false},
        {"a blinking attribute loses its blink bit",
         {3, 80, 25, true, 0x9F, 0, 0},
         no_attribute,
         true,
         {"hi"},
         80,
         25,
         {{0, "hi"}},
         {{0, 0, 0x1F}, {24, 79, 0x1F}},
         1,
         0,
         false},
        {"a tab is stored as code 9, not expanded",
         {3, 80, 25, true, 0x07, 0, 0},
         no_attribute,
         true,
         {"a\tb"},
         80,
         25,
         {{0, "a\tb"}},
         {},
         1,
         0,
         false},
        {"backspace moves left, bell stays",
         {3, 80, 25, true, 0x07, 0, 0},
         no_attribute,
         true,
         {"ab\bc\a"},
         80,
         25,
         {{0, "ac"}},
         {},
         1,
         0,
         false},
        {"no EGA BIOS: 25 rows and retrace waits",
         {3, 80, 50, false, 0x07, 24, 0},
         no_attribute,
         false,
         {"abc"},
         80,
         25,
         {{23, "abc"}},
         {},
         24,
         0,
         true},
        {"monochrome mode 7 writes at B000h without retrace waits",
         {7, 80, 25, false, 0x07, 0, 0},
         no_attribute,
         true,
         {"mono"},
         80,
         25,
         {{0, "mono"}},
         {},
         1,
         0,
         false},
    };
}

TEST(ConsoleScreen, PutsMessagesOnTheModelAsThePcShowsThem)
{
    for (const ScreenCase& screen_case : screen_cases()) {
        // Names the case in a failure message, since all of them run in one test.
        SCOPED_TRACE(screen_case.name);
        Seen seen = run_case(screen_case, screen_case.rows);
        EXPECT_EQ(seen.columns, screen_case.columns);
        EXPECT_EQ(seen.rows, screen_case.rows);
        // Rows start out empty and only the named ones are filled in, so a stray character in any
        // other row fails the comparison.
        std::vector<std::string> expected(static_cast<size_t>(screen_case.rows));
        for (const auto& text : screen_case.texts)
            expected[static_cast<size_t>(text.first)] = text.second;
        EXPECT_EQ(seen.texts, expected);
        // The adapter still holds this case's screen, because the next start comes only with the
        // next round of the loop.
        for (const CellAttribute& cell : screen_case.attributes)
            EXPECT_EQ(attribute_at(cell.row, cell.column), cell.attribute)
                << "row " << cell.row << " column " << cell.column;
        EXPECT_EQ(seen.cursor_row, screen_case.cursor_row);
        EXPECT_EQ(seen.cursor_column, screen_case.cursor_column);
        // The BIOS position and the hardware cursor are separate values, and a console that
        // updates just one of them would pass the two checks above or these two, but not all four.
        EXPECT_EQ(seen.hardware_row, screen_case.cursor_row) << "hardware cursor";
        EXPECT_EQ(seen.hardware_column, screen_case.cursor_column) << "hardware cursor";
        // Fails as well when a case that expects no waits reads the status port.
        EXPECT_EQ(host::adapter.status_reads > 0, screen_case.waits_for_retrace);
        if (screen_case.waits_for_retrace) {
            EXPECT_EQ(host::adapter.stores_outside_guarded_retrace, 0u) << "a store not made under cli in a retrace";
            EXPECT_FALSE(host::adapter.interrupts_disabled) << "interrupts left off";
        }
    }
}

}
