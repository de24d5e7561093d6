#pragma once
#include <stdint.h>

#include "platform/swar_word.h"
#include "platform/word_moves.h"

namespace platform {

// The word the text files' byte loops take at a time: sixteen bytes in an SSE2 register where
// the processor has them (every x86-64 does), a general register elsewhere.
#if defined(__SSE2__)

typedef uint8_t SixteenBytes __attribute__((vector_size(16)));

struct ByteWord : WordMoves<SixteenBytes> {
    using Marks = uint32_t;

    // A bit for each byte of the word at or below limit, the first byte's the lowest.
    static Marks at_or_below(Word word, uint8_t limit)
    {
        typedef char Signed __attribute__((vector_size(16)));
        return static_cast<Marks>(__builtin_ia32_pmovmskb128(reinterpret_cast<Signed>(word <= limit)));
    }

    static uint16_t first_marked(Marks marks) { return static_cast<uint16_t>(__builtin_ctz(marks)); }
};

#else

using ByteWord = SwarWord<uint64_t>;

#endif

}
