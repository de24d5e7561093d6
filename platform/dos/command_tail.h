#pragma once
#include <stdint.h>

#include "platform/byte_view.h"

// The n-th word (n from 1) of a DOS command tail. Every code from 0 to 32 separates words and a
// run of them counts as one; there is no quoting. Empty when the tail has fewer words.
inline ByteView word_of_command_tail(const uint8_t* tail, uint16_t length, uint16_t n)
{
    constexpr uint8_t last_separator = ' ';
    uint16_t position = 0;
    for (uint16_t word = 1;; ++word) {
        while (position < length && tail[position] <= last_separator)
            ++position;
        const uint16_t start = position;
        while (position < length && tail[position] > last_separator)
            ++position;
        if (position == start)
            return ByteView{nullptr, 0};
        if (word == n)
            return ByteView{tail + start, static_cast<uint16_t>(position - start)};
    }
}
