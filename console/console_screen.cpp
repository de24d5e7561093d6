// The PC text screen behind the console.
// - The screen's size, the cursor and the one set of cursor rules (advance, feed_line).
// - Video memory: single cells (with a retrace wait where the adapter needs it) and runs of cells.
// - prepare_screen, put_on_screen, put_through_bios and clear_screen.
#include "console/console_screen.h"

#include "platform/bios.h"
#include "platform/machine.h"
#include "platform/pc_layout.h"
#include "textfile/byte_runs.h"
#include "textfile/control_characters.h"

uint8_t text_attribute;

namespace {

constexpr uint8_t rows_without_ega = 25;

constexpr uint8_t status_in_retrace = 0x01;

constexpr uint8_t attribute_blink = 0x80;
constexpr uint8_t bell = 0x07;
constexpr uint8_t backspace = 0x08;

struct Screen {
    uint8_t columns;
    uint8_t rows;
    bool wait_for_retrace;  // a colour adapter without an EGA or VGA BIOS
};

Screen screen;

struct Cursor {
    uint8_t column;
    uint8_t row;
};

bios::Window whole_screen()
{
    return bios::Window{0, 0, static_cast<uint8_t>(screen.rows - 1), static_cast<uint8_t>(screen.columns - 1)};
}

void feed_line(Cursor& cursor)
{
    if (cursor.row + 1 < screen.rows)
        ++cursor.row;
    else
        bios::scroll_up(1, text_attribute, whole_screen());
}

// The characters with a cursor rule of their own; every other one is stored as a cell.
using CursorRuleCharacters = byte_runs::ByteSet<bell, backspace, line_feed, carriage_return>;

// Whether a character goes through its cursor rule: only where control codes are acted on.
constexpr bool has_cursor_rule(uint8_t character, platform::ControlCodes codes)
{
    return codes == platform::ControlCodes::acted_on && CursorRuleCharacters::contains(character);
}

// The one set of cursor rules, whichever way the cell itself is written (store(cursor, character)).
template<typename StoreCell>
void advance(Cursor& cursor, uint8_t character, platform::ControlCodes codes, StoreCell store)
{
    if (!has_cursor_rule(character, codes)) {
        store(cursor, character);
        if (++cursor.column >= screen.columns) {
            cursor.column = 0;
            feed_line(cursor);
        }
        return;
    }
    switch (character) {
    case bell:
        bios::teletype(bell);
        break;
    case backspace:
        if (cursor.column > 0)
            --cursor.column;
        break;
    case line_feed:
        feed_line(cursor);
        break;
    default:  // carriage return
        cursor.column = 0;
        break;
    }
}

// Returns with interrupts off at the start of a horizontal retrace: an interrupt taken between
// seeing the retrace and the store could make it land in the picture again.
void wait_for_horizontal_retrace()
{
    const uint16_t status_port =
        machine::read_word(pc::bios_data_segment, pc::crtc_port_offset) + pc::crtc_status_port_offset;
    while ((machine::in_byte(status_port) & status_in_retrace) != 0) {
    }
    machine::disable_interrupts();
    while ((machine::in_byte(status_port) & status_in_retrace) == 0) {
    }
}

// Where the cells of one console write go: the mode and the width cannot change during it, so
// they are read once.
struct VideoMemory {
    uint16_t segment;
    uint16_t width;

    static VideoMemory now()
    {
        const bool monochrome =
            machine::read_byte(pc::bios_data_segment, pc::video_mode_offset) == pc::monochrome_text_mode;
        return VideoMemory{monochrome ? pc::monochrome_video_segment : pc::colour_video_segment,
                           machine::read_word(pc::bios_data_segment, pc::column_count_offset)};
    }

    uint16_t offset_of(Cursor cursor) const { return static_cast<uint16_t>(2 * (cursor.row * width + cursor.column)); }

    void operator()(Cursor cursor, uint8_t character) const
    {
        const uint16_t offset = offset_of(cursor);
        const uint16_t cell = static_cast<uint16_t>(character | text_attribute << 8);
        if (!screen.wait_for_retrace) {
            machine::write_word(segment, offset, cell);
            return;
        }
        wait_for_horizontal_retrace();
        machine::write_word(segment, offset, cell);
        machine::enable_interrupts();
    }

    // Stores count characters side by side from the cursor on, in one call.
    void store_run(Cursor cursor, const uint8_t* characters, uint16_t count) const
    {
        machine::write_cells(segment, offset_of(cursor), characters, text_attribute, count);
    }
};

// How many of the characters, up to limit, are stored as cells and leave the cursor on its row:
// they need none of the cursor rules but the step to the right.
uint16_t plain_cells(const uint8_t* characters, uint16_t limit, platform::ControlCodes codes)
{
    if (codes == platform::ControlCodes::shown)
        return limit;
    return byte_runs::find_first<CursorRuleCharacters>(characters, limit);
}

void store_through_bios(Cursor, uint8_t character)
{
    bios::write_cell(character, text_attribute);
}

// The register index goes in the low byte of each word and the value in the high one: a word
// written to the index port puts the value through the data port after it.
void move_hardware_cursor(Cursor cursor, uint16_t width)
{
    machine::write_word(
        pc::bios_data_segment, pc::cursor_offset, static_cast<uint16_t>(cursor.column | cursor.row << 8));
    const uint16_t position = static_cast<uint16_t>(cursor.row * width + cursor.column);
    const uint16_t index_port = machine::read_word(pc::bios_data_segment, pc::crtc_port_offset);
    machine::out_word(index_port, static_cast<uint16_t>(pc::crtc_cursor_high | (position & 0xFF00)));
    machine::out_word(index_port, static_cast<uint16_t>(pc::crtc_cursor_low | position << 8));
}

}

void prepare_screen()
{
    bios::VideoMode video = bios::get_video_mode();
    if (video.mode > pc::last_colour_text_mode && video.mode != pc::monochrome_text_mode) {
        bios::set_video_mode(pc::colour_text_80x25);
        video = bios::get_video_mode();
    }
    screen.columns = video.columns;
    const uint8_t last_row = bios::font_last_row();
    screen.rows = last_row != 0 ? static_cast<uint8_t>(last_row + 1) : rows_without_ega;
    screen.wait_for_retrace = last_row == 0 && video.mode <= pc::last_colour_text_mode;
    text_attribute = static_cast<uint8_t>((bios::read_cell() >> 8) & ~attribute_blink);
}

void put_on_screen(const uint8_t* characters, uint16_t count, platform::ControlCodes codes)
{
    if (count == 0)
        return;
    const uint16_t word = machine::read_word(pc::bios_data_segment, pc::cursor_offset);
    Cursor cursor{static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8)};
    const VideoMemory video_memory = VideoMemory::now();
    for (uint16_t i = 0; i < count;) {
        // Where no cell waits for a retrace, the cells before the row's last column go in runs; the
        // character after a run, at once, goes through the cursor rules.
        uint16_t limit = static_cast<uint16_t>(count - i);
        const int before_last_column = screen.columns - 1 - cursor.column;
        if (before_last_column <= 0)
            limit = 0;
        else if (limit > before_last_column)
            limit = static_cast<uint16_t>(before_last_column);
        const uint16_t run = screen.wait_for_retrace ? 0 : plain_cells(characters + i, limit, codes);
        if (run > 0) {
            video_memory.store_run(cursor, characters + i, run);
            cursor.column = static_cast<uint8_t>(cursor.column + run);
            i = static_cast<uint16_t>(i + run);
            if (i == count)
                break;
        }
        advance(cursor, characters[i++], codes, video_memory);
    }
    move_hardware_cursor(cursor, video_memory.width);
}

void put_through_bios(uint8_t character)
{
    Cursor cursor;
    bios::get_cursor(cursor.row, cursor.column);
    advance(cursor, character, platform::ControlCodes::acted_on, store_through_bios);
    bios::set_cursor(cursor.row, cursor.column);
}

void clear_screen()
{
    bios::scroll_up(0, text_attribute, whole_screen());
    bios::set_cursor(0, 0);
}
