#pragma once
#include <stdint.h>

// Copying and scanning a run of bytes four at a time: a line's bytes pass through two buffers on
// their way to the result, so these loops carry the whole pass. The runs never overlap.
namespace byte_runs {

constexpr uint16_t word_size = 4;

inline uint32_t load_word(const uint8_t* bytes)
{
    uint32_t word;
    __builtin_memcpy(&word, bytes, word_size);
    return word;
}

inline void store_word(uint8_t* bytes, uint32_t word)
{
    __builtin_memcpy(bytes, &word, word_size);
}

// True when some byte of the word is below limit (limit at most 128).
inline bool has_byte_below(uint32_t word, uint8_t limit)
{
    const uint32_t ones = 0x01010101u;
    const uint32_t high_bits = 0x80808080u;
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
        const uint32_t word = load_word(source + done);
        if (has_byte_below(word, static_cast<uint8_t>(limit + 1)))
            break;
        store_word(target + done, word);
    }
    for (; done < count && !ends_run(source[done]); ++done)
        target[done] = source[done];
    return done;
}

}
