#pragma once
#include <stddef.h>
#include <stdint.h>

#include "byte_word.h"

// Copying and scanning a run of bytes a word at a time: every byte of the input is scanned once,
// and a kept line copied once into the result, so these loops carry the whole pass. The runs never overlap. What a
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

// A set of bytes that a scan stops at, its members named once: the word-at-a-time marks and the
// test of a single byte are made from the same list, so they cannot disagree.
template<uint8_t... Bytes>
struct ByteSet {
    static constexpr bool contains(uint8_t byte) { return ((byte == Bytes) || ...); }
    static ByteWord::Marks marks(ByteWord::Word word) { return ByteWord::marks_of<Bytes...>(word); }
};

// The index of the first of count bytes that Set contains, or count when none is. A word's marks
// may hold bytes that are no members (a general register's test): each is tested before it counts.
template<typename Set>
uint16_t find_first(const uint8_t* source, uint16_t count)
{
    // Positions in the machine's own width, so that the loop needs no widening.
    const size_t total = count;
    if (total < word_size) {
        size_t done = 0;
        while (done < total && !Set::contains(source[done]))
            ++done;
        return static_cast<uint16_t>(done);
    }
    // The last word ends on the last byte and may look again at bytes before it: none of them is
    // a member, so no mark there can count.
    const size_t last = total - word_size;
    for (size_t done = 0;; done = done + word_size < last ? done + word_size : last) {
        for (ByteWord::Marks marks = Set::marks(ByteWord::load(source + done)); marks != 0;
             marks = ByteWord::without_first(marks)) {
            const size_t at = done + ByteWord::first_marked(marks);
            if (Set::contains(source[at]))
                return static_cast<uint16_t>(at);
        }
        if (done == last)
            return count;
    }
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
