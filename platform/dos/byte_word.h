#pragma once
#include <stdint.h>

#include "platform/swar_word.h"

// The word the text files' byte loops take at a time: a 386's general register.
namespace platform::byte_word {

using Word = uint32_t;
using Marks = uint32_t;
constexpr uint16_t size = sizeof(Word);

inline Word load(const uint8_t* bytes)
{
    return swar::load<Word>(bytes);
}

inline void store(uint8_t* bytes, Word word)
{
    swar::store(bytes, word);
}

// Nonzero when a byte of the word is at or below limit (below 127).
inline Marks at_or_below(Word word, uint8_t limit)
{
    return swar::at_or_below(word, limit);
}

// The index of the first byte at_or_below marked.
inline uint16_t first_marked(Marks marks)
{
    return swar::first_marked(marks);
}

}
