#pragma once
#include <stdint.h>

// The BIOS video (INT 10h) and keyboard (INT 16h) services the console uses. All of them work on
// display page 0.
namespace bios {

struct VideoMode {
    uint8_t mode;
    uint8_t columns;
};

VideoMode get_video_mode();                      // 10h/0Fh
void set_video_mode(uint8_t mode);               // 10h/00h
void set_cursor(uint8_t row, uint8_t column);    // 10h/02h
void get_cursor(uint8_t& row, uint8_t& column);  // 10h/03h

struct Window {
    uint8_t top;
    uint8_t left;
    uint8_t bottom;
    uint8_t right;
};

// 10h/06h: scrolls the window up by lines rows (0 blanks it), the new rows blank in attribute.
void scroll_up(uint8_t lines, uint8_t attribute, Window window);

// 10h/08h: the cell under the cursor, attribute in the high byte and character in the low byte.
uint16_t read_cell();
// 10h/09h: one character with its attribute at the cursor; the cursor does not move.
void write_cell(uint8_t character, uint8_t attribute);
// 10h/0Eh: the teletype output (used for the bell).
void teletype(uint8_t character);
// 10h/1130h with BH = 0 and DL = 0: DL afterwards, the last row on an EGA or VGA BIOS, else 0.
uint8_t font_last_row();

bool key_available();  // 16h/01h
uint16_t read_key();   // 16h/00h

}
