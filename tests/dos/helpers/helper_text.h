#pragma once
#include <stdint.h>

#include "platform/byte_view.h"

// What the test helpers write: text collected in memory, then saved as one file with LF line ends.
class HelperText {
public:
    void add(const char* text);
    void add(ByteView bytes);
    void add_character(uint8_t character);
    void add_decimal(uint16_t value);
    void add_hex(uint16_t value, uint8_t digits);
    // Saves the text under the name given as the n-th command word; true when that worked.
    bool save_as_command_word(uint16_t n);

private:
    static constexpr uint16_t capacity = 12 * 1024;
    uint8_t text_[capacity];
    uint16_t length_ = 0;
};

// A command word as a number in the given base (10 or 16), or fallback when it holds none.
uint16_t command_word_number(uint16_t n, uint8_t base, uint16_t fallback);

// Ends a helper: 0 when it did its work, 1 when not (a scenario's result then shows the gap).
[[noreturn]] void end_helper(bool done);
