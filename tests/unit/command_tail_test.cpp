/*
 * Looks up the n-th word of a DOS command tail for each row of a table and compares it, as text,
 * with the word expected. Each row passes its whole tail and length; a second test passes a length
 * shorter than the text to show that a word is cut off there.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/dos/command_tail.h"

namespace {

struct TailCase {
    const char* label;
    std::string tail;  // as DOS leaves it after the program's name, CR included
    uint16_t n;
    std::string word;
};

// The NUL row gives its length, 5, since a string built from the bare literal would end at the
// NUL.
const TailCase tail_cases[] = {
    {"first word after a blank", " NOTES.TXT\r", 1, "NOTES.TXT"},
    {"no words", "\r", 1, ""},
    {"empty tail", "", 1, ""},
    {"a tab separates", "\tA.TXT\tB.TXT\r", 2, "B.TXT"},
    {"a run of separators counts as one", "  A  \x01\x1F B\r", 2, "B"},
    {"fewer words than asked", " A B\r", 3, ""},
    {"quotes are word characters", " \"MY FILE\"\r", 1, "\"MY"},
    {"codes above 127 are word characters", " \xE9T\xC9.TXT\r", 1, "\xE9T\xC9.TXT"},
    {"code 33 is a word character", " !\r", 1, "!"},
    {"a NUL separates", std::string(" A\0B\r", 5), 2, "B"},
    {"case is kept", " notes.Txt\r", 1, "notes.Txt"},
    {"word zero is empty", " A\r", 0, ""},
};

TEST(CommandTail, SplitsAtEveryCodeUpToBlank)
{
    for (const TailCase& row : tail_cases) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(row.tail.data());
        const ByteView word = word_of_command_tail(bytes, static_cast<uint16_t>(row.tail.size()), row.n);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(word.data), word.length), row.word) << row.label;
    }
}

TEST(CommandTail, StopsAtTheGivenLength)
{
    const std::string tail = " ONE TWO\r";
    const ByteView word = word_of_command_tail(reinterpret_cast<const uint8_t*>(tail.data()), 6, 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(word.data), word.length), "ONE");
    // Six bytes are " ONE T", so the second word is cut to its first letter.
    EXPECT_EQ(word_of_command_tail(reinterpret_cast<const uint8_t*>(tail.data()), 6, 2).length, 1);
}

}
