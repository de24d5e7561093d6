#pragma once
#include <stdint.h>

#include "target/platform_limits.h"

// The most digits a line number's decimal form takes: 10 or 20.
constexpr uint16_t most_decimal_digits = sizeof(platform::LineNumber) * 5 / 2;

// Writes the decimal digits of magnitude, no leading zeros, so that they end just before end, and
// returns how many they are (1 to most_decimal_digits).
uint16_t put_decimal_digits(platform::LineNumber magnitude, uint8_t* end);
