#pragma once
#include <stddef.h>
#include <stdint.h>

#include "byte_word.h"

// Copying and scanning a run of bytes a word at a time: a line's bytes pass through two buffers
// on their way to the result, so these loops carry the whole pass. The runs never overlap. What a
// word is, and how its bytes are tested at once, is the target's (byte_word.h).
namespace byte_runs {

namespace word = platform::byte_word;
constexpr uint16_t word_size = word::size;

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
        word::store(target + done, word::load(source + done));
    word::store(target + last, word::load(source + last));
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
        const word::Word bytes = word::load(source + done);
        const word::Marks marks = word::at_or_below(bytes, limit);
        if (marks == 0) {
            word::store(target + done, bytes);
            done += word_size;
            continue;
        }
        // The bytes before the marked one are copied, then the marked one unless it ends the run.
        const size_t stop = done + word::first_marked(marks);
        if (stop >= word_size)
            word::store(target + stop - word_size, word::load(source + stop - word_size));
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
