#pragma once
#include <stdint.h>

#include "target/platform_limits.h"

// The most digits a line number's decimal form takes: 10 or 20.
constexpr uint16_t most_decimal_digits = sizeof(platform::LineNumber) * 5 / 2;

// Writes the decimal digits of magnitude, no leading zeros, so that they end just before end, and
// returns how many they are (1 to most_decimal_digits).
uint16_t put_decimal_digits(platform::LineNumber magnitude, uint8_t* end);

// The most characters write_number's form of a 32-bit number takes: a minus sign and ten digits.
constexpr uint16_t longest_number_text = 11;

// Writes the decimal form of value, a minus sign before the digits of a negative one, so that it
// ends just before end, and returns how many characters it is.
uint16_t put_number_text(int32_t value, uint8_t* end);
