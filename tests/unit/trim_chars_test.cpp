/*
 * Runs trim_chars over a table of sets and texts; a set character between others stays, as "[1 ]
 * 2]" gives "1 ] 2".
 */
#include <gtest/gtest.h>

#include "normaliser/trim_chars.h"
#include "support/short_string_text.h"

namespace {

struct TrimRow {
    const char* set;
    const char* text;
    const char* result;
};

// An empty set strips nothing, and a text made wholly of set characters ends empty.
const TrimRow trim_rows[] = {
    {" []", "[ ] 5", "5"},
    {" []", "[1 ] 2]", "1 ] 2"},
    {" []", "[]", ""},
    {" []", "[ $1F ", "$1F"},
    {"", " [x] ", " [x] "},
    {" []", "", ""},
};

TEST(TrimChars, StripsTheSetFromBothEndsOnly)
{
    for (const TrimRow& row : trim_rows) {
        EXPECT_EQ(text_of(trim_chars(short_string(row.set), short_string(row.text))), row.result)
            << "set '" << row.set << "' text '" << row.text << "'";
    }
}

}
