// The BIOS video (INT 10h) and keyboard (INT 16h) services, on display page 0.
#include "platform/bios.h"

#include "platform/dos/io.h"

namespace {

// The function number fills AH; except in 0x1130 AL is zero, so an argument can be ORed into it.
constexpr uint16_t set_mode_function = 0x0000;
constexpr uint16_t set_cursor_function = 0x0200;
constexpr uint16_t get_cursor_function = 0x0300;
constexpr uint16_t scroll_up_function = 0x0600;
constexpr uint16_t read_cell_function = 0x0800;
constexpr uint16_t write_cell_function = 0x0900;
constexpr uint16_t teletype_function = 0x0E00;
constexpr uint16_t get_mode_function = 0x0F00;
constexpr uint16_t font_information_function = 0x1130;
constexpr uint16_t key_status_function = 0x0100;
constexpr uint16_t read_key_function = 0x0000;
constexpr uint16_t page_zero = 0x0000;  // BH

uint8_t high(uint16_t word)
{
    return static_cast<uint8_t>(word >> 8);
}

uint16_t word_of(uint8_t high_byte, uint8_t low_byte)
{
    return static_cast<uint16_t>(high_byte << 8 | low_byte);
}

// The one way to the video interrupt: registers come back by value, and a caller with a result
// takes it from ax or dx.
io::Registers video(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx)
{
    io::Registers registers{ax, bx, cx, dx, 0, 0};
    io::video_interrupt(registers);
    return registers;
}

}

namespace bios {

VideoMode get_video_mode()
{
    // AL holds the mode and AH the columns: 0x5003 gives mode 3 with 80 columns.
    const io::Registers registers = video(get_mode_function, 0, 0, 0);
    return VideoMode{static_cast<uint8_t>(registers.ax), high(registers.ax)};
}

void set_video_mode(uint8_t mode)
{
    video(set_mode_function | mode, 0, 0, 0);
}

void set_cursor(uint8_t row, uint8_t column)
{
    // DH takes the row and DL the column, so row 2, column 5 goes in as 0x0205.
    video(set_cursor_function, page_zero, 0, word_of(row, column));
}

void get_cursor(uint8_t& row, uint8_t& column)
{
    const io::Registers registers = video(get_cursor_function, page_zero, 0, 0);
    row = high(registers.dx);
    column = static_cast<uint8_t>(registers.dx);
}

void scroll_up(uint8_t lines, uint8_t attribute, Window window)
{
    // BH takes the attribute, CX the top left corner and DX the bottom right; both corners belong
    // to the window.
    video(scroll_up_function | lines,
          word_of(attribute, 0),
          word_of(window.top, window.left),
          word_of(window.bottom, window.right));
}

uint16_t read_cell()
{
    return video(read_cell_function, page_zero, 0, 0).ax;
}

void write_cell(uint8_t character, uint8_t attribute)
{
    // CX is a repeat count, so anything above one would also overwrite the cells that follow.
    constexpr uint16_t one_cell = 1;
    video(write_cell_function | character, word_of(0, attribute), one_cell, 0);
}

void teletype(uint8_t character)
{
    video(teletype_function | character, page_zero, 0, 0);
}

uint8_t font_last_row()
{
    // DX goes in as 0, so a BIOS that leaves it alone gives 0 here.
    return static_cast<uint8_t>(video(font_information_function, page_zero, 0, 0).dx);
}

bool key_available()
{
    io::Registers registers{key_status_function, 0, 0, 0, 0, 0};
    // The BIOS sets the zero flag when no key waits, hence the negation. A waiting key stays in
    // the buffer for read_key.
    return !io::keyboard_interrupt(registers);
}

uint16_t read_key()
{
    // This function waits until a key is pressed; a caller that must not block asks key_available
    // first. AH returns the scan code and AL the character.
    io::Registers registers{read_key_function, 0, 0, 0, 0, 0};
    io::keyboard_interrupt(registers);
    return registers.ax;
}

}
