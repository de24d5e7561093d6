/*
 * Collects a helper's output in a fixed buffer, saves it in one write, and parses the helper's
 * numeric arguments. Text, decimal and hex all go through add_character, the one place that checks
 * for room. Saving does not empty the buffer.
 */
#include "helpers/helper_text.h"

#include "platform/dos_services.h"

void HelperText::add(const char* text)
{
    while (*text != 0)
        add_character(static_cast<uint8_t>(*text++));
}

void HelperText::add(ByteView bytes)
{
    for (uint16_t i = 0; i < bytes.length; ++i)
        add_character(bytes.data[i]);
}

void HelperText::add_character(uint8_t character)
{
    // Characters that come once the buffer is full are dropped silently.
    if (length_ < capacity)
        text_[length_++] = character;
}

void HelperText::add_decimal(uint16_t value)
{
    char digits[6];
    uint8_t count = 0;
    // Digits come out lowest first, so 307 is held as 7, 0, 3 and then added backwards; a zero
    // still gives one digit.
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0)
        add_character(static_cast<uint8_t>(digits[--count]));
}

void HelperText::add_hex(uint16_t value, uint8_t digits)
{
    static const char hex_digits[] = "0123456789ABCDEF";
    // Starts at the highest digit wanted: 0x1F with 4 digits shifts by 12, 8, 4, 0 and gives 001F.
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        add_character(static_cast<uint8_t>(hex_digits[(value >> shift) & 0xF]));
}

bool HelperText::save_as_command_word(uint16_t n)
{
    const ByteView word = dos::command_word(n);
    char name[128];
    // A word of 128 characters would leave no room for the closing zero.
    if (word.length == 0 || word.length >= sizeof name)
        return false;
    for (uint16_t i = 0; i < word.length; ++i)
        name[i] = static_cast<char>(word.data[i]);
    name[word.length] = 0;
    dos::Handle handle = 0;
    if (dos::create_file(name, handle) != 0)
        return false;
    uint16_t done = 0;
    dos::LentRoom room{};
    const bool written = dos::write_file(handle, text_, length_, done, room) == 0 && done == length_;
    // The close comes first so that the handle is released even after a failed write.
    return dos::close_file(handle) == 0 && written;
}

uint16_t command_word_number(uint16_t n, uint8_t base, uint16_t fallback)
{
    const ByteView word = dos::command_word(n);
    if (word.length == 0)
        return fallback;
    uint16_t value = 0;
    for (uint16_t i = 0; i < word.length; ++i) {
        uint8_t character = word.data[i];
        uint8_t digit;
        if (character >= '0' && character <= '9')
            digit = static_cast<uint8_t>(character - '0');
        else if ((character | 0x20) >= 'a' && (character | 0x20) <= 'f')
            digit = static_cast<uint8_t>((character | 0x20) - 'a' + 10);
        else
            return fallback;
        // Refuses a letter in base 10; one bad character discards the whole word.
        if (digit >= base)
            return fallback;
        value = static_cast<uint16_t>(value * base + digit);
    }
    return value;
}

void end_helper(bool done)
{
    dos::terminate(done ? 0 : 1);
}
