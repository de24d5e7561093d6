/*
 * Passes each text of a table to parse_long and compares both parts of the result, the value and
 * the error position, so that a rejected text must also give the value 0.
 */
#include <gtest/gtest.h>

#include "normaliser/number_text.h"
#include "support/short_string_text.h"

namespace {

struct ParseRow {
    const char* text;
    int32_t value;
    // Counts from 1, with 0 for success; text that ends too early gives its length plus one, as
    // "-$" gives 3.
    int16_t error_position;
};

// Overflow is expected past the end for 2147483648 (11) but on the last digit for 2999999999 (10).
const ParseRow parse_rows[] = {
    {"", 0, 1},
    {"   ", 0, 4},
    {"+", 0, 2},
    {"$", 0, 2},
    {"-$", 0, 3},
    {"12 ", 0, 3},
    {" 12", 12, 0},
    {"\t1", 0, 1},
    {"2147483647", 2147483647, 0},
    {"2147483648", 0, 11},
    {"-2147483648", INT32_MIN, 0},
    {"-2147483649", 0, 12},
    {"2999999999", 0, 10},
    {"$7FFFFFFF", 2147483647, 0},
    {"$80000000", INT32_MIN, 0},
    {"$FFFFFFFF", -1, 0},
    {"-$1F", -31, 0},
    {"-$FFFFFFFF", 1, 0},
    {"$123456789", 0, 10},
    {"$-1", 0, 2},
    {"0x1F", 0, 2},
    {"$1G", 0, 3},
    {"$ff", 255, 0},
    {"-0", 0, 0},
    {"007", 7, 0},
    {"+5", 5, 0},
    {"--5", 0, 2},
    {"+ 5", 0, 2},
    {"1 2", 0, 2},
    {"x", 0, 1},
};

TEST(ParseLong, GivesValueAndErrorPosition)
{
    for (const ParseRow& row : parse_rows) {
        ParsedNumber parsed{-77, -77};
        parsed = parse_long(short_string(row.text));
        EXPECT_EQ(parsed.value, row.value) << "text '" << row.text << "'";
        EXPECT_EQ(parsed.error_position, row.error_position) << "text '" << row.text << "'";
    }
}

}
