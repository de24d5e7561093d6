// The PC text screen behind the console.
// - The screen's size, the cursor and the one set of cursor rules (step_right, feed_line,
//   follow_cursor_rule; advance for a single character).
// - Video memory: the BIOS data of one console write read at once, runs of cells (each cell in a
//   retrace of its own where the adapter needs it) and the hardware cursor set once at the end.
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

Cursor feed_line(Cursor cursor)
{
    if (cursor.row + 1 < screen.rows)
        ++cursor.row;
    else
        bios::scroll_up(1, text_attribute, whole_screen());
    return cursor;
}

// The cursor after cells stored from it on the same row: past the last column it goes to the
// start of the next row.
Cursor step_right(Cursor cursor, uint8_t cells)
{
    cursor.column = static_cast<uint8_t>(cursor.column + cells);
    if (cursor.column < screen.columns)
        return cursor;
    cursor.column = 0;
    return feed_line(cursor);
}

// How many cells from the cursor on fit its row: at least one, also where the BIOS data put the
// cursor past the row's end.
uint16_t room_on_row(Cursor cursor)
{
    return cursor.column < screen.columns ? static_cast<uint16_t>(screen.columns - cursor.column) : 1;
}

// The characters with a cursor rule of their own; every other one is stored as a cell.
using CursorRuleCharacters = byte_runs::ByteSet<bell, backspace, line_feed, carriage_return>;

// Whether a character goes through its cursor rule: only where control codes are acted on.
constexpr bool has_cursor_rule(uint8_t character, platform::ControlCodes codes)
{
    return codes == platform::ControlCodes::acted_on && CursorRuleCharacters::contains(character);
}

Cursor follow_cursor_rule(Cursor cursor, uint8_t character)
{
    switch (character) {
    case bell:
        bios::teletype(bell);
        break;
    case backspace:
        if (cursor.column > 0)
            --cursor.column;
        break;
    case line_feed:
        return feed_line(cursor);
    default:  // carriage return
        cursor.column = 0;
        break;
    }
    return cursor;
}

// The one set of cursor rules for a single character, whichever way its cell is written
// (store(cursor, character)); put_on_screen follows the same rules a run of cells at a time.
template<typename StoreCell>
Cursor advance(Cursor cursor, uint8_t character, platform::ControlCodes codes, StoreCell store)
{
    if (has_cursor_rule(character, codes))
        return follow_cursor_rule(cursor, character);
    store(cursor, character);
    return step_right(cursor, 1);
}

// Returns with interrupts off at the start of a horizontal retrace: an interrupt taken between
// seeing the retrace and the store could make it land in the picture again.
void wait_for_horizontal_retrace(uint16_t status_port)
{
    while ((machine::in_byte(status_port) & status_in_retrace) != 0) {
    }
    machine::disable_interrupts();
    while ((machine::in_byte(status_port) & status_in_retrace) == 0) {
    }
}

// The BIOS data fields of one console write, from the video mode to the CRT controller's port,
// read in one move: the mode, the width and the port cannot change during it.
constexpr uint16_t video_fields_start = pc::video_mode_offset;
constexpr uint16_t video_fields_end = pc::crtc_port_offset + 2;
using VideoFields = uint8_t[video_fields_end - video_fields_start];

uint16_t word_of(const VideoFields& fields, uint16_t offset)
{
    const uint16_t at = static_cast<uint16_t>(offset - video_fields_start);
    return static_cast<uint16_t>(fields[at] | fields[at + 1] << 8);
}

// Where the cells of one console write go.
struct VideoMemory {
    uint16_t segment;
    uint16_t width;
    uint16_t index_port;

    uint16_t offset_of(Cursor at) const { return static_cast<uint16_t>(2 * (at.row * width + at.column)); }

    // Stores count characters side by side from the cursor on: in one move, or where the adapter
    // needs it each in a retrace of its own.
    void store_run(Cursor cursor, const uint8_t* characters, uint16_t count) const
    {
        const uint16_t offset = offset_of(cursor);
        if (!screen.wait_for_retrace) {
            machine::write_cells(segment, offset, characters, text_attribute, count);
            return;
        }
        const uint16_t status_port = static_cast<uint16_t>(index_port + pc::crtc_status_port_offset);
        for (uint16_t i = 0; i < count; ++i) {
            wait_for_horizontal_retrace(status_port);
            machine::write_word(segment,
                                static_cast<uint16_t>(offset + 2 * i),
                                static_cast<uint16_t>(characters[i] | text_attribute << 8));
            machine::enable_interrupts();
        }
    }

    // Stores count characters from the cursor on, row after row; returns the cursor after them.
    Cursor store_cells(Cursor cursor, const uint8_t* characters, uint16_t count) const
    {
        for (;;) {
            const uint16_t room = room_on_row(cursor);
            const uint16_t part = count < room ? count : room;
            store_run(cursor, characters, part);
            cursor = step_right(cursor, static_cast<uint8_t>(part));
            if (part == count)
                return cursor;
            characters += part;
            count = static_cast<uint16_t>(count - part);
        }
    }

    // The register index goes in the low byte of each word and the value in the high one: a word
    // written to the index port puts the value through the data port after it.
    void move_hardware_cursor(Cursor cursor) const
    {
        machine::write_word(
            pc::bios_data_segment, pc::cursor_offset, static_cast<uint16_t>(cursor.column | cursor.row << 8));
        const uint16_t position = static_cast<uint16_t>(cursor.row * width + cursor.column);
        const uint16_t registers[] = {static_cast<uint16_t>(pc::crtc_cursor_high | (position & 0xFF00)),
                                      static_cast<uint16_t>(pc::crtc_cursor_low | position << 8)};
        machine::out_words(index_port, registers, sizeof registers / sizeof registers[0]);
    }
};

// How many of the characters, from the first on, are stored as cells.
uint16_t plain_cells(const uint8_t* characters, uint16_t count, platform::ControlCodes codes)
{
    if (codes == platform::ControlCodes::shown)
        return count;
    return byte_runs::find_first<CursorRuleCharacters>(characters, count);
}

void store_through_bios(Cursor, uint8_t character)
{
    bios::write_cell(character, text_attribute);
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
    VideoFields fields;
    machine::read_bytes(pc::bios_data_segment, video_fields_start, fields, sizeof fields);
    const bool monochrome = fields[pc::video_mode_offset - video_fields_start] == pc::monochrome_text_mode;
    const VideoMemory video_memory{monochrome ? pc::monochrome_video_segment : pc::colour_video_segment,
                                   word_of(fields, pc::column_count_offset),
                                   word_of(fields, pc::crtc_port_offset)};
    const uint16_t word = word_of(fields, pc::cursor_offset);
    Cursor cursor{static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8)};
    const uint8_t* const end = characters + count;
    do {
        const uint16_t run = plain_cells(characters, static_cast<uint16_t>(end - characters), codes);
        if (run > 0) {
            cursor = video_memory.store_cells(cursor, characters, run);
            characters += run;
        }
        for (; characters != end && has_cursor_rule(*characters, codes); ++characters)
            cursor = follow_cursor_rule(cursor, *characters);
    } while (characters != end);
    video_memory.move_hardware_cursor(cursor);
}

void put_through_bios(uint8_t character)
{
    Cursor cursor;
    bios::get_cursor(cursor.row, cursor.column);
    cursor = advance(cursor, character, platform::ControlCodes::acted_on, store_through_bios);
    bios::set_cursor(cursor.row, cursor.column);
}

void clear_screen()
{
    bios::scroll_up(0, text_attribute, whole_screen());
    bios::set_cursor(0, 0);
}
