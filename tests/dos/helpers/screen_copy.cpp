// SCREEN FILE: writes what the text screen shows: the mode, its size, the cursor as the BIOS
// keeps it and as the CRT controller has it, the attributes in use, then each row as "|" and
// its characters without trailing blanks.
#include "helpers/helper_text.h"
#include "platform/dos/io.h"
#include "platform/dos/start.h"
#include "platform/pc_layout.h"

namespace {

constexpr uint16_t last_row_offset = 0x84;  // 0 without an EGA or VGA BIOS
constexpr uint8_t rows_without_ega = 25;

HelperText text;
bool attribute_seen[256];

// The controller's registers share one port pair: the index written to port picks the register
// that port + 1 then returns, so the write must come first.
uint8_t crtc_register(uint16_t port, uint8_t index)
{
    io::out_byte(port, index);
    return io::in_byte(static_cast<uint16_t>(port + 1));
}

}

void dos_program()
{
    const uint8_t mode = io::far_read_byte(pc::bios_data_segment, pc::video_mode_offset);
    const uint16_t columns = io::far_read_word(pc::bios_data_segment, pc::column_count_offset);
    const uint8_t last_row = io::far_read_byte(pc::bios_data_segment, last_row_offset);
    // The BIOS byte holds the number of the last row, counted from 0, so 49 means 50 rows.
    const uint16_t rows = last_row != 0 ? last_row + 1 : rows_without_ega;
    const uint16_t cursor = io::far_read_word(pc::bios_data_segment, pc::cursor_offset);
    const uint16_t port = io::far_read_word(pc::bios_data_segment, pc::crtc_port_offset);
    // The controller keeps the cursor as one cell number, split over two registers: 0x00A5 is 165,
    // which at 80 columns is row 2, column 5.
    const uint16_t hardware = static_cast<uint16_t>(crtc_register(port, pc::crtc_cursor_high) << 8 |
                                                    crtc_register(port, pc::crtc_cursor_low));
    const uint16_t segment = mode == pc::monochrome_text_mode ? pc::monochrome_video_segment : pc::colour_video_segment;

    text.add("mode ");
    text.add_hex(mode, 2);
    text.add(", ");
    text.add_decimal(columns);
    text.add(" columns, ");
    text.add_decimal(rows);
    text.add(" rows\ncursor at row ");
    // The BIOS word has the row in its high byte and the column in its low one: 0x0A05 is row 10,
    // column 5.
    text.add_decimal(cursor >> 8);
    text.add(" column ");
    text.add_decimal(cursor & 0xFF);
    text.add(", hardware cursor at row ");
    text.add_decimal(static_cast<uint16_t>(hardware / columns));
    text.add(" column ");
    text.add_decimal(static_cast<uint16_t>(hardware % columns));
    text.add("\n");

    // A cell is a character byte followed by its attribute byte, so the attributes lie at the odd
    // offsets.
    for (uint16_t cell = 0; cell < rows * columns; ++cell)
        attribute_seen[io::far_read_byte(segment, static_cast<uint16_t>(2 * cell + 1))] = true;
    text.add("attributes");
    // The counter is 16 bits wide because an 8-bit one would wrap after 255 and never end the
    // loop.
    for (uint16_t attribute = 0; attribute < 256; ++attribute) {
        if (attribute_seen[attribute]) {
            text.add(" ");
            text.add_hex(attribute, 2);
        }
    }
    text.add("\n");

    uint8_t row_characters[256];
    for (uint16_t row = 0; row < rows; ++row) {
        uint16_t used = 0;
        for (uint16_t column = 0; column < columns; ++column) {
            row_characters[column] = io::far_read_byte(segment, static_cast<uint16_t>(2 * (row * columns + column)));
            // Ends one past the last character that is not a space: "a b  " keeps 3 characters, a
            // blank row none.
            if (row_characters[column] != ' ')
                used = static_cast<uint16_t>(column + 1);
        }
        text.add("|");
        text.add(ByteView{row_characters, used});
        text.add("\n");
    }
    end_helper(text.save_as_command_word(1));
}
