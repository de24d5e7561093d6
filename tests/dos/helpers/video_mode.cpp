// VIDEO MODE [ROWS [ATTRIBUTE]]: sets a BIOS video mode (hexadecimal), then 50 rows (the 8×8
// font, 1112h, on an EGA or VGA) when ROWS is 50, then paints the screen blank in ATTRIBUTE
// (hexadecimal) with the cursor at the top left.
#include "helpers/helper_text.h"
#include "platform/bios.h"
#include "platform/dos/io.h"
#include "platform/dos/start.h"

namespace {

constexpr uint16_t load_8x8_font_function = 0x1112;
constexpr uint16_t fifty_rows = 50;
constexpr uint16_t no_attribute = 0xFFFF;

}

void dos_program()
{
    const uint16_t mode = command_word_number(1, 16, 0xFFFF);
    if (mode > 0xFF)
        end_helper(false);
    bios::set_video_mode(static_cast<uint8_t>(mode));
    if (command_word_number(2, 10, 0) == fifty_rows) {
        io::Registers registers{load_8x8_font_function, 0, 0, 0, 0, 0};
        io::video_interrupt(registers);
    }
    const uint16_t attribute = command_word_number(3, 16, no_attribute);
    if (attribute != no_attribute) {
        const bios::VideoMode video = bios::get_video_mode();
        const uint8_t last_row = bios::font_last_row();
        const uint8_t rows = last_row != 0 ? static_cast<uint8_t>(last_row + 1) : 25;
        bios::scroll_up(0,
                        static_cast<uint8_t>(attribute),
                        bios::Window{0, 0, static_cast<uint8_t>(rows - 1), static_cast<uint8_t>(video.columns - 1)});
        bios::set_cursor(0, 0);
    }
    end_helper(true);
}
