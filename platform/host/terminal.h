#pragma once
#include <stddef.h>
#include <stdint.h>

// The terminal that standard error shows: its size, its cursor, its pending input, and the
// settings the program runs with (no echo, keys kept in order until read or discarded).
namespace host {

// True when standard error is a terminal this process has in the foreground. Then its settings
// are changed for the run and given back when the process ends.
bool open_terminal();
bool terminal_is_open();

struct TerminalSize {
    uint16_t columns;
    uint16_t rows;
};

TerminalSize terminal_size();

// The cursor's cell (from 0), asked of the terminal; false when it did not answer in time, or
// when keys are waiting that the answer would be mixed with.
bool ask_terminal_cursor(uint16_t& row, uint16_t& column);

void write_to_terminal(const uint8_t* bytes, size_t count);

// Keys typed and not yet read.
bool terminal_key_pending();
uint8_t read_terminal_key();

}
