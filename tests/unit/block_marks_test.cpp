// The host marks a 64-byte block in four SSE2 words, or in two AVX2 words where the processor has
// them; both must mark exactly the bytes a one-at-a-time test finds, wherever they lie.
#include <gtest/gtest.h>

#include <stdint.h>

#include <random>

#include "target/byte_word.h"
#include "textfile/byte_runs.h"
#include "textfile/control_characters.h"

namespace {

#if defined(__SSE2__) && !defined(ZELMOR_SCAN_ONLY_WORD32) && !defined(ZELMOR_SCAN_ONLY_WORD64)

using platform::ByteWord;

// Bytes next to the members in value and in bit pattern, so that a test with a wrong mask or value
// marks one of them: each differs from a member in one bit. The closing zero is one of them.
constexpr char alphabet[] = "\r\n\x1A\x0C\x0E\x0B\x1B\x2A\x8D\x8A\x9A\x1D\xFF a";

template<uint8_t... Members>
uint64_t marks_one_at_a_time(const uint8_t* block)
{
    uint64_t marks = 0;
    for (size_t i = 0; i < byte_runs::block_size; ++i)
        if (((block[i] == Members) || ...))
            marks |= uint64_t{1} << i;
    return marks;
}

struct MarksRow {
    const char* name;
    uint64_t (*marks)(const uint8_t* block);
    bool needs_avx2;
};

template<uint8_t... Members>
void expect_the_same_marks(const MarksRow& row)
{
    std::mt19937 random(20261226);
    alignas(64) uint8_t bytes[byte_runs::block_size + 31];
    for (int round = 0; round < 20000; ++round) {
        for (uint8_t& byte : bytes)
            byte = static_cast<uint8_t>(alphabet[random() % sizeof alphabet]);
        const uint8_t* block = bytes + round % 32;  // every alignment the scan meets
        ASSERT_EQ(row.marks(block), marks_one_at_a_time<Members...>(block)) << row.name << ", round " << round;
    }
}

TEST(BlockMarks, EveryWidthMarksExactlyTheMembers)
{
    const MarksRow rows[] = {
        {"four SSE2 words, line ends", ByteWord::narrow_block_marks<carriage_return, line_feed, end_of_text>, false},
        {"two AVX2 words, line ends", platform::x86::avx2_block_marks<carriage_return, line_feed, end_of_text>, true},
        {"the chosen width, line ends", ByteWord::block_marks_of<carriage_return, line_feed, end_of_text>, false},
    };
    for (const MarksRow& row : rows) {
        if (row.needs_avx2 && !platform::x86::processor_has_avx2) {
            std::printf("skipped %s: this processor has no AVX2\n", row.name);
            continue;
        }
        expect_the_same_marks<carriage_return, line_feed, end_of_text>(row);
    }
}

TEST(BlockMarks, SetsWithoutSharedTestsAreMarkedAsWell)
{
    // No two of these differ in one bit alone: each is a test of its own.
    expect_the_same_marks<carriage_return, 0x2A, 0x00>(
        MarksRow{"four SSE2 words, three tests", ByteWord::narrow_block_marks<carriage_return, 0x2A, 0x00>, false});
}

#endif

}
