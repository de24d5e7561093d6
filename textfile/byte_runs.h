#pragma once
#include <stddef.h>
#include <stdint.h>

#include "byte_word.h"

// Copying and scanning a run of bytes a word at a time: a line's bytes pass through two buffers
// on their way to the result, so these loops carry the whole pass. The runs never overlap. What a
// word is, and how its bytes are tested at once, is the target's (byte_word.h).
namespace byte_runs {

using platform::ByteWord;
constexpr uint16_t word_size = ByteWord::size;

// Copies a run of Size to 2 * Size bytes as its first Size bytes and its last Size bytes, which
// overlap in the middle: two moves, whatever the length.
template<size_t Size>
inline void copy_ends(uint8_t* target, const uint8_t* source, size_t count)
{
    uint8_t head[Size];
    uint8_t tail[Size];
    __builtin_memcpy(head, source, Size);
    __builtin_memcpy(tail, source + count - Size, Size);
    __builtin_memcpy(target, head, Size);
    __builtin_memcpy(target + count - Size, tail, Size);
}

// A run is copied by the fewest moves of a fixed size that cover it: runs of up to four words (a
// line, mostly) with no loop, whose end the processor could not foresee; longer ones in whole
// words, the last of them ending on the run's last byte. Nothing outside the run is touched.
inline void copy(uint8_t* target, const uint8_t* source, uint16_t count)
{
    if (count >= word_size) {
        if (count <= 2 * word_size) {
            copy_ends<word_size>(target, source, count);
            return;
        }
        if (count <= 4 * word_size) {
            copy_ends<2 * word_size>(target, source, count);
            return;
        }
        const size_t last = count - word_size;
        for (size_t done = 0; done < last; done += word_size)
            ByteWord::store(target + done, ByteWord::load(source + done));
        ByteWord::store(target + last, ByteWord::load(source + last));
        return;
    }
    if constexpr (word_size > 8) {
        if (count >= 8) {
            copy_ends<8>(target, source, count);
            return;
        }
    }
    if constexpr (word_size > 4) {
        if (count >= 4) {
            copy_ends<4>(target, source, count);
            return;
        }
    }
    if (count >= 2)
        copy_ends<2>(target, source, count);
    else if (count == 1)
        target[0] = source[0];
}

// Copies bytes until one of them is at or below limit (below 127) and ends the run (ends_run
// says whether it does), or count bytes are copied. Returns how many were copied; target beyond
// them is untouched.
template<typename EndsRun>
uint16_t copy_until(uint8_t* target, const uint8_t* source, uint16_t count, uint8_t limit, EndsRun ends_run)
{
    // Positions in the machine's own width, so that the loop needs no widening.
    const size_t total = count;
    size_t done = 0;
    while (total - done >= word_size) {
        const ByteWord::Word bytes = ByteWord::load(source + done);
        const ByteWord::Marks marks = ByteWord::at_or_below(bytes, limit);
        if (marks == 0) {
            ByteWord::store(target + done, bytes);
            done += word_size;
            continue;
        }
        // The bytes before the marked one are copied, then the marked one unless it ends the run.
        const size_t stop = done + ByteWord::first_marked(marks);
        if (stop >= word_size)
            ByteWord::store(target + stop - word_size, ByteWord::load(source + stop - word_size));
        else
            copy(target, source, static_cast<uint16_t>(stop));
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
