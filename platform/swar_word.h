#pragma once
#include <stdint.h>

#include "platform/word_moves.h"

namespace platform {

// A word of bytes in a general register, its bytes tested all at once by carries and borrows.
// Its marks count from the first byte in memory up: that is the word's lowest byte on a
// little-endian machine and its highest on a big-endian one (s390x), whose marks are turned round.
template<typename Bytes>
struct SwarWord : WordMoves<Bytes> {
    using Word = Bytes;
    using Marks = Bytes;

    // The high bit of every byte of the word at or below limit (limit below 127), in memory order.
    // Only the first such bit is exact: a borrow may mark bytes after it (before it, big-endian).
    static Marks at_or_below(Word word, uint8_t limit)
    {
        const Word ones = static_cast<Word>(-1) / 0xFF;
        const Word high_bits = ones * 0x80;
        return in_memory_order((word - ones * static_cast<uint8_t>(limit + 1)) & ~word & high_bits);
    }

    // The bytes of a word's marks in memory order, the first byte's lowest.
    static Marks in_memory_order(Marks marks)
    {
        if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__)
            return marks;
        else if constexpr (sizeof(Marks) == sizeof(uint64_t))
            return __builtin_bswap64(marks);
        else
            return __builtin_bswap32(marks);
    }

    // Every byte of the word equal to one of Members marked, and perhaps others at or below the
    // largest of them: the caller tests the byte at a mark (all of Members below 127).
    template<uint8_t... Members>
    static Marks marks_of(Word word)
    {
        constexpr uint8_t members[] = {Members...};
        constexpr uint8_t largest = [&] {
            uint8_t most = 0;
            for (uint8_t byte : members)
                most = byte > most ? byte : most;
            return most;
        }();
        static_assert(largest < 127, "the borrow test takes bytes below 127");
        return at_or_below(word, largest);
    }

    // Bytes after a marked one (before it, big-endian) may be marked too, and a mark of marks_of
    // need be no member.
    static constexpr bool marks_are_exact = false;

    // The marks without the lowest one.
    static Marks without_first(Marks marks) { return marks & (marks - 1); }

    // The index, from the first byte in memory, of the first byte that a test above marked.
    static uint16_t first_marked(Marks marks)
    {
        static_assert(sizeof(Word) == sizeof(uint32_t) || sizeof(Word) == sizeof(uint64_t),
                      "a word's marks are turned round and scanned in 32 or 64 bits");
        constexpr uint8_t bits_in_byte = 8;
        // A 386 scans 32 bits in one instruction, and 64 only through a library routine.
        if constexpr (sizeof(Word) <= sizeof(unsigned))
            return static_cast<uint16_t>(__builtin_ctz(static_cast<unsigned>(marks)) / bits_in_byte);
        else
            return static_cast<uint16_t>(__builtin_ctzll(static_cast<unsigned long long>(marks)) / bits_in_byte);
    }

    // A block of marks is one word's: a wider one would cost more than it saves in this register.
    using BlockMarks = Marks;
    static constexpr uint8_t block_words = 1;

    template<uint8_t... Members>
    static BlockMarks block_marks_of(const uint8_t* start)
    {
        return marks_of<Members...>(WordMoves<Bytes>::load(start));
    }

    static uint16_t first_block_marked(BlockMarks marks) { return first_marked(marks); }
};

}
