#pragma once
#include <stddef.h>
#include <stdint.h>

// Copying and scanning a run of bytes a machine word at a time: a line's bytes pass through two
// buffers on their way to the result, so these loops carry the whole pass. The runs never overlap.
namespace byte_runs {

using Word = size_t;
constexpr uint16_t word_size = sizeof(Word);

inline Word load_word(const uint8_t* bytes)
{
    Word word;
    __builtin_memcpy(&word, bytes, word_size);
    return word;
}

inline void store_word(uint8_t* bytes, Word word)
{
    __builtin_memcpy(bytes, &word, word_size);
}

// True when some byte of the word is below limit (limit at most 128).
inline bool has_byte_below(Word word, uint8_t limit)
{
    const Word ones = static_cast<Word>(-1) / 0xFF;
    const Word high_bits = ones * 0x80;
    return ((word - ones * limit) & ~word & high_bits) != 0;
}

inline void copy(uint8_t* target, const uint8_t* source, uint16_t count)
{
    uint16_t done = 0;
    for (; count - done >= word_size; done += word_size)
        store_word(target + done, load_word(source + done));
    for (; done < count; ++done)
        target[done] = source[done];
}

// Copies bytes until one of them is at or below limit and may end the run (ends_run says whether
// it does), or count bytes are copied. Returns how many were copied.
template<typename EndsRun>
uint16_t copy_until(uint8_t* target, const uint8_t* source, uint16_t count, uint8_t limit, EndsRun ends_run)
{
    uint16_t done = 0;
    for (; count - done >= word_size; done += word_size) {
        const Word word = load_word(source + done);
        if (has_byte_below(word, static_cast<uint8_t>(limit + 1)))
            break;
        store_word(target + done, word);
    }
    for (; done < count && !ends_run(source[done]); ++done)
        target[done] = source[done];
    return done;
}

}
