#pragma once
#include <stddef.h>
#include <stdint.h>

#include "target/byte_word.h"

// Copying and scanning a run of bytes a word at a time: every byte of the input is scanned once,
// and a kept line copied once into the result, so these loops carry the whole pass. The runs
// never overlap. What a word is, and how its bytes are tested at once, is the target's
// (target/byte_word.h).
namespace byte_runs {

using platform::ByteWord;
constexpr uint16_t word_size = ByteWord::size;

// Copies a run of one to two Chunks as its first Chunk and its last Chunk, which overlap in the
// middle: two moves, whatever the length. Chunks, not byte arrays: they stay in registers.
template<typename Chunk>
inline void copy_ends(uint8_t* target, const uint8_t* source, size_t count)
{
    Chunk head;
    Chunk tail;
    __builtin_memcpy(&head, source, sizeof(Chunk));
    __builtin_memcpy(&tail, source + count - sizeof(Chunk), sizeof(Chunk));
    __builtin_memcpy(target, &head, sizeof(Chunk));
    __builtin_memcpy(target + count - sizeof(Chunk), &tail, sizeof(Chunk));
}

// The same with two words at each end: four loads before the first store, all in registers.
inline void copy_ends_of_two_words(uint8_t* target, const uint8_t* source, size_t count)
{
    const ByteWord::Word head = ByteWord::load(source);
    const ByteWord::Word head_next = ByteWord::load(source + word_size);
    const ByteWord::Word tail_before = ByteWord::load(source + count - 2 * word_size);
    const ByteWord::Word tail = ByteWord::load(source + count - word_size);
    ByteWord::store(target, head);
    ByteWord::store(target + word_size, head_next);
    ByteWord::store(target + count - 2 * word_size, tail_before);
    ByteWord::store(target + count - word_size, tail);
}

// A run is copied by the fewest moves of a fixed size that cover it: runs of up to four words (a
// line, mostly) with no loop, whose end the processor could not foresee; longer ones in whole
// words, the last of them ending on the run's last byte. Nothing outside the run is touched.
inline void copy(uint8_t* target, const uint8_t* source, uint16_t count)
{
    if (count >= word_size) {
        if (count <= 2 * word_size) {
            copy_ends<ByteWord::Word>(target, source, count);
            return;
        }
        if (count <= 4 * word_size) {
            copy_ends_of_two_words(target, source, count);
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
            copy_ends<uint64_t>(target, source, count);
            return;
        }
    }
    if constexpr (word_size > 4) {
        if (count >= 4) {
            copy_ends<uint32_t>(target, source, count);
            return;
        }
    }
    if (count >= 2)
        copy_ends<uint16_t>(target, source, count);
    else if (count == 1)
        target[0] = source[0];
}

// Whether the two bytes from at are first and second: one load and one comparison. The first
// byte is the loaded pair's lower on a little-endian machine, its higher on a big-endian one.
inline bool is_pair(const uint8_t* at, uint8_t first, uint8_t second)
{
    uint16_t pair;
    __builtin_memcpy(&pair, at, sizeof pair);
    constexpr bool first_is_lower = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
    return pair == static_cast<uint16_t>(first_is_lower ? first | second << 8 : first << 8 | second);
}

// A set of bytes that a scan stops at, its members named once: the word-at-a-time marks and the
// test of a single byte are made from the same list, so they cannot disagree.
template<uint8_t... Bytes>
struct ByteSet {
    static constexpr bool contains(uint8_t byte) { return ((byte == Bytes) || ...); }
    static ByteWord::Marks marks(ByteWord::Word word) { return ByteWord::marks_of<Bytes...>(word); }
    // The marks of the block of bytes from start (block_size below): every member marked, and
    // where the target's marks are not exact, others that a look at the byte then tells apart.
    static ByteWord::BlockMarks block_marks(const uint8_t* start) { return ByteWord::block_marks_of<Bytes...>(start); }
};

// The first marked byte of a word that Set contains, or word_size when none is: a general
// register's marks may hold bytes that are no members, so each is then tested before it counts.
template<typename Set>
inline uint16_t first_member_marked(const uint8_t* word_start, ByteWord::Marks marks)
{
    if constexpr (ByteWord::marks_are_exact)
        return ByteWord::first_marked(marks);
    for (; marks != 0; marks = ByteWord::without_first(marks)) {
        const uint16_t at = ByteWord::first_marked(marks);
        if (Set::contains(word_start[at]))
            return at;
    }
    return word_size;
}

// The index of the first of count bytes that Set contains, or count when none is. Inlined: it is
// the scan of every line, and a call would cost more than a short line's scan.
template<typename Set>
[[gnu::always_inline]] inline uint16_t find_first(const uint8_t* source, uint16_t count)
{
    // Positions in the machine's own width, so that the loop needs no widening.
    const size_t total = count;
    if (total < word_size) {
        size_t done = 0;
        while (done < total && !Set::contains(source[done]))
            ++done;
        return static_cast<uint16_t>(done);
    }
    const size_t last = total - word_size;
    size_t done = 0;
    for (; done < last; done += word_size) {
        const ByteWord::Marks marks = Set::marks(ByteWord::load(source + done));
        if (marks != 0) {
            const uint16_t at = first_member_marked<Set>(source + done, marks);
            if (at < word_size)
                return static_cast<uint16_t>(done + at);
        }
    }
    // The last word ends on the last byte and may look again at bytes before it: none of them is
    // a member, so the first member it marks is the first of all.
    const ByteWord::Marks marks = Set::marks(ByteWord::load(source + last));
    const uint16_t at = marks != 0 ? first_member_marked<Set>(source + last, marks) : word_size;
    return at < word_size ? static_cast<uint16_t>(last + at) : count;
}

// A block of words whose marks are taken at once and kept: a scan that stops in it goes on from
// its marks, with no look at its bytes again.
using BlockMarks = ByteWord::BlockMarks;
constexpr uint16_t block_size = word_size * ByteWord::block_words;

// The index of the first byte of the block from start that Set contains among those marked, the
// marks before it cleared where the target's marks are not exact and they mark no member; or
// block_size, with the marks then 0.
template<typename Set>
inline size_t take_first_member(const uint8_t* start, BlockMarks& marks)
{
    for (; marks != 0; marks &= marks - 1) {
        const size_t at = ByteWord::first_block_marked(marks);
        if (ByteWord::marks_are_exact || Set::contains(start[at]))
            return at;
    }
    return block_size;
}

// Copies bytes until one that Set contains, or count bytes are copied. Returns how many were
// copied; target beyond them is untouched.
template<typename Set>
uint16_t copy_until(uint8_t* target, const uint8_t* source, uint16_t count)
{
    const uint16_t length = find_first<Set>(source, count);
    copy(target, source, length);
    return length;
}

}
