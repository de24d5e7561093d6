#pragma once
#include <stddef.h>
#include <stdint.h>

namespace platform {

// A byte b passes a test when (b & mask) == value.
struct ByteTest {
    uint8_t mask;
    uint8_t value;
};

template<size_t Most>
struct ByteTests {
    ByteTest tests[Most];
    size_t count;
};

// The fewest tests, pairing greedily, that pass exactly the members of a set: two members that
// differ in one bit alone share a test that leaves that bit out. A word's bytes are then tested
// with one comparison fewer for every pair.
template<uint8_t... Members>
constexpr ByteTests<sizeof...(Members)> tests_of_members()
{
    constexpr size_t count = sizeof...(Members);
    const uint8_t members[count] = {Members...};
    bool covered[count] = {};
    ByteTests<count> found{};
    for (size_t i = 0; i < count; ++i) {
        if (covered[i])
            continue;
        covered[i] = true;
        ByteTest test{0xFF, members[i]};
        for (size_t j = i + 1; j < count; ++j) {
            const auto differing = static_cast<uint8_t>(members[i] ^ members[j]);
            if (!covered[j] && differing != 0 && (differing & (differing - 1)) == 0) {
                covered[j] = true;
                test = ByteTest{static_cast<uint8_t>(~differing), static_cast<uint8_t>(members[i] & ~differing)};
                break;
            }
        }
        found.tests[found.count++] = test;
    }
    return found;
}

}
