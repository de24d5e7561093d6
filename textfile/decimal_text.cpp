#include "textfile/decimal_text.h"

namespace {

// "00" to "99": the digits are made two at a time.
const char digit_pairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                           "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                           "8081828384858687888990919293949596979899";

constexpr uint8_t pair_base = 100;

// Puts the two digits of a pair (0 to 99) just before end.
void put_pair(uint8_t* end, uint16_t pair)
{
    end[-2] = static_cast<uint8_t>(digit_pairs[2 * pair]);
    end[-1] = static_cast<uint8_t>(digit_pairs[2 * pair + 1]);
}

}

namespace {

// The digits of a magnitude of Word, in that width: a narrower division is the cheaper.
template<typename Word>
uint16_t put_digits(Word magnitude, uint8_t* end)
{
    uint8_t* start = end;
    while (magnitude >= pair_base) {
        put_pair(start, static_cast<uint16_t>(magnitude % pair_base));
        magnitude /= pair_base;
        start -= 2;
    }
    if (magnitude >= 10) {
        put_pair(start, static_cast<uint16_t>(magnitude));
        start -= 2;
    } else {
        *--start = static_cast<uint8_t>('0' + magnitude);
    }
    return static_cast<uint16_t>(end - start);
}

}

uint16_t put_decimal_digits(platform::LineNumber magnitude, uint8_t* end)
{
    if (magnitude <= UINT32_MAX)
        return put_digits(static_cast<uint32_t>(magnitude), end);
    return put_digits(magnitude, end);
}

uint16_t put_number_text(int32_t value, uint8_t* end)
{
    // The magnitude as an unsigned number: the most negative value has none as a signed one.
    const uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    uint16_t length = put_decimal_digits(magnitude, end);
    if (value < 0)
        end[-++length] = '-';
    return length;
}
