#pragma once
#include <stddef.h>
#include <stdint.h>

// Copying and scanning a run of bytes a machine word at a time: a line's bytes pass through two
// buffers on their way to the result, so these loops carry the whole pass. The runs never overlap.
// Both targets are little-endian: the lowest byte of a loaded word is the first in memory.
namespace byte_runs {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "a word's first byte must be its lowest");

using Word = size_t;
constexpr uint16_t word_size = sizeof(Word);
constexpr uint8_t bits_in_byte = 8;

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

// The high bit of every byte of the word that is below limit (limit at most 128). Only the lowest
// such bit is exact: a borrow may mark bytes above it as well.
inline Word bytes_below(Word word, uint8_t limit)
{
    const Word ones = static_cast<Word>(-1) / 0xFF;
    const Word high_bits = ones * 0x80;
    return (word - ones * limit) & ~word & high_bits;
}

// The index, from the first byte in memory, of the first byte that bytes_below marked.
static_assert(sizeof(Word) <= sizeof(unsigned long), "a word must fit the bit scan");

inline uint16_t first_marked(Word marks)
{
    return static_cast<uint16_t>(__builtin_ctzl(static_cast<unsigned long>(marks)) / bits_in_byte);
}

// Runs of at least a word are copied in whole words, the last of them ending on the run's last
// byte and so overlapping the one before: nothing outside the run is touched.
inline void copy(uint8_t* target, const uint8_t* source, uint16_t count)
{
    if (count < word_size) {
        for (size_t done = 0; done < count; ++done)
            target[done] = source[done];
        return;
    }
    const size_t last = count - word_size;
    for (size_t done = 0; done < last; done += word_size)
        store_word(target + done, load_word(source + done));
    store_word(target + last, load_word(source + last));
}

// Copies bytes until one of them is at or below limit and ends the run (ends_run says whether it
// does), or count bytes are copied. Returns how many were copied; target beyond them is untouched.
template<typename EndsRun>
uint16_t copy_until(uint8_t* target, const uint8_t* source, uint16_t count, uint8_t limit, EndsRun ends_run)
{
    const uint8_t above_limit = static_cast<uint8_t>(limit + 1);
    // Positions in the machine's own width, so that the loop needs no widening.
    const size_t total = count;
    size_t done = 0;
    while (total - done >= word_size) {
        const Word word = load_word(source + done);
        const Word marks = bytes_below(word, above_limit);
        if (marks == 0) {
            store_word(target + done, word);
            done += word_size;
            continue;
        }
        // The bytes before the marked one are copied, then the marked one unless it ends the run.
        const size_t stop = done + first_marked(marks);
        if (stop >= word_size)
            store_word(target + stop - word_size, load_word(source + stop - word_size));
        else
            for (size_t i = done; i < stop; ++i)
                target[i] = source[i];
        if (ends_run(source[stop]))
            return static_cast<uint16_t>(stop);
        target[stop] = source[stop];
        done = stop + 1;
    }
    for (; done < total && !ends_run(source[done]); ++done)
        target[done] = source[done];
    return static_cast<uint16_t>(done);
}

}
