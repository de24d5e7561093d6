#pragma once
#include <stdint.h>

#include "platform/swar_word.h"

// The word the text files' byte loops take at a time: sixteen bytes in an SSE2 register where
// the processor has them (every x86-64 does), a general register elsewhere.
namespace platform::byte_word {

#if defined(__SSE2__)

typedef uint8_t Word __attribute__((vector_size(16)));
using Marks = uint32_t;
constexpr uint16_t size = sizeof(Word);

inline Word load(const uint8_t* bytes)
{
    Word word;
    __builtin_memcpy(&word, bytes, size);
    return word;
}

inline void store(uint8_t* bytes, Word word)
{
    __builtin_memcpy(bytes, &word, size);
}

// A bit for each byte of the word at or below limit, the first byte's the lowest.
inline Marks at_or_below(Word word, uint8_t limit)
{
    typedef char Signed __attribute__((vector_size(16)));
    return static_cast<Marks>(__builtin_ia32_pmovmskb128(reinterpret_cast<Signed>(word <= limit)));
}

inline uint16_t first_marked(Marks marks)
{
    return static_cast<uint16_t>(__builtin_ctz(marks));
}

#else

using Word = uint64_t;
using Marks = uint64_t;
constexpr uint16_t size = sizeof(Word);

inline Word load(const uint8_t* bytes)
{
    return swar::load<Word>(bytes);
}

inline void store(uint8_t* bytes, Word word)
{
    swar::store(bytes, word);
}

inline Marks at_or_below(Word word, uint8_t limit)
{
    return swar::at_or_below(word, limit);
}

inline uint16_t first_marked(Marks marks)
{
    return swar::first_marked(marks);
}

#endif

}
