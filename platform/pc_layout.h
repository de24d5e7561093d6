#pragma once
#include <stdint.h>

// Where a PC keeps what the text screen needs: the BIOS data area's fields, the video memory and
// the CRT controller's registers. The same on every PC, whatever program looks at them.
namespace pc {

constexpr uint16_t bios_data_segment = 0x0040;
constexpr uint16_t video_mode_offset = 0x0049;
constexpr uint16_t column_count_offset = 0x004A;
constexpr uint16_t cursor_offset = 0x0050;  // page 0: column in the low byte, row in the high byte
constexpr uint16_t crtc_port_offset = 0x0063;

constexpr uint16_t colour_video_segment = 0xB800;
constexpr uint16_t monochrome_video_segment = 0xB000;
constexpr uint8_t monochrome_text_mode = 7;
constexpr uint8_t colour_text_80x25 = 3;
constexpr uint8_t last_colour_text_mode = colour_text_80x25;
constexpr uint8_t last_40_column_mode = 1;  // modes 0 and 1; the other text modes are 80 wide

constexpr uint8_t crtc_cursor_high = 0x0E;
constexpr uint8_t crtc_cursor_low = 0x0F;
constexpr uint16_t crtc_status_port_offset = 6;

}
