#pragma once
// Target: the Linux program (platform/host), on every machine Debian builds for.
// The word the text files' byte loops take at a time: sixteen bytes in an SSE2 register where
// the compiler has them (every x86-64 does), a block in two AVX2 words where the processor has
// those as well; a general register of the machine's width elsewhere. A build for tests may take
// one of them on any x86 processor that runs it (ZELMOR_SCAN_VARIANT in CMakeLists.txt): the AVX2
// words or the SSE2 ones alone, a 64-bit general register, or the 32-bit one ZELMOR.COM takes.
#include <stddef.h>
#include <stdint.h>

#include "platform/byte_tests.h"
#include "platform/swar_word.h"
#include "platform/word_moves.h"
#include "target/wide_block_marks.h"

namespace platform {

#if defined(ZELMOR_SCAN_ONLY_WORD32)

using ByteWord = SwarWord<uint32_t>;

#elif defined(ZELMOR_SCAN_ONLY_WORD64)

using ByteWord = SwarWord<uint64_t>;

#elif defined(__SSE2__)

namespace x86 {
typedef uint8_t SixteenBytes __attribute__((vector_size(16)));
}

struct ByteWord : WordMoves<x86::SixteenBytes> {
    using Marks = uint32_t;

    // A bit for each byte of the word equal to one of Bytes, and for no other.
    template<uint8_t... Bytes>
    static Marks marks_of(Word word)
    {
        typedef char Signed __attribute__((vector_size(16)));
        constexpr ByteTests<sizeof...(Bytes)> tests = tests_of_members<Bytes...>();
        Signed passed = {};
        for (size_t i = 0; i < tests.count; ++i) {
            const ByteTest test = tests.tests[i];
            const Word tested = test.mask == 0xFF ? word : (word & test.mask);
            passed |= reinterpret_cast<Signed>(tested == test.value);
        }
        return static_cast<Marks>(__builtin_ia32_pmovmskb128(passed));
    }

    static constexpr bool marks_are_exact = true;
    static Marks without_first(Marks marks) { return marks & (marks - 1); }

    static uint16_t first_marked(Marks marks) { return static_cast<uint16_t>(__builtin_ctz(marks)); }

    // The marks of four words side by side, a bit a byte: a block of 64 bytes looked at at once.
    using BlockMarks = uint64_t;
    static constexpr uint8_t block_words = 4;

    static size_t first_block_marked(BlockMarks marks) { return static_cast<size_t>(__builtin_ctzll(marks)); }

    template<uint8_t... Bytes>
    static BlockMarks block_marks_of(const uint8_t* start)
    {
        if (x86::takes_avx2())
            return x86::avx2_block_marks<Bytes...>(start);
        return narrow_block_marks<Bytes...>(start);
    }

    // The block in four of the words above.
    template<uint8_t... Bytes>
    static BlockMarks narrow_block_marks(const uint8_t* start)
    {
        BlockMarks marks = 0;
        for (uint8_t k = 0; k < block_words; ++k)
            marks |= static_cast<BlockMarks>(marks_of<Bytes...>(load(start + k * size))) << (k * size);
        return marks;
    }
};

#else

// A general register: 64 bits on a 64-bit machine, 32 on a 32-bit one (armhf, i386 without SSE2).
using ByteWord = SwarWord<unsigned long>;

#endif

}
