#include "normaliser/number_text.h"

namespace {

// The value of a digit in the given base, or -1 for any other character.
int digit_value(uint8_t character, uint32_t base)
{
    if (character >= '0' && character <= '9')
        return character - '0';
    if (base == 16 && character >= 'A' && character <= 'F')
        return character - 'A' + 10;
    if (base == 16 && character >= 'a' && character <= 'f')
        return character - 'a' + 10;
    return -1;
}

ParsedNumber fail_at(uint16_t position)
{
    return ParsedNumber{0, static_cast<int16_t>(position)};
}

// Past this the accumulator takes no further digit, whatever the base.
constexpr uint32_t accumulator_limit = 268435456;  // 2^28

}

ParsedNumber parse_long(ByteView text)
{
    const uint16_t length = text.length;
    uint16_t index = 0;  // positions count from 1: the character at index i is at position i + 1
    while (index < length && text.data[index] == ' ')
        ++index;
    if (index == length)
        return fail_at(length + 1);

    bool negative = false;
    if (text.data[index] == '+' || text.data[index] == '-') {
        negative = text.data[index] == '-';
        if (++index == length)
            return fail_at(length + 1);
    }

    uint32_t base = 10;
    if (text.data[index] == '$') {
        base = 16;
        if (++index == length)
            return fail_at(length + 1);
    }

    uint32_t accumulator = 0;
    for (; index < length; ++index) {
        int digit = digit_value(text.data[index], base);
        if (digit < 0 || accumulator >= accumulator_limit)
            return fail_at(index + 1);
        accumulator = accumulator * base + static_cast<uint32_t>(digit);
    }

    if (base == 10) {
        uint32_t largest = negative ? 2147483648u : 2147483647u;
        if (accumulator > largest)
            return fail_at(length + 1);
    }
    if (negative)
        accumulator = 0u - accumulator;
    return ParsedNumber{static_cast<int32_t>(accumulator), 0};
}
