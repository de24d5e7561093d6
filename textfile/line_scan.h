#pragma once
#include <stddef.h>
#include <stdint.h>

#include "platform/byte_view.h"
#include "textfile/byte_runs.h"
#include "textfile/control_characters.h"

// The line-end rules, here alone. A line's characters end at the first CR, LF or Ctrl-Z. A CR LF
// is one line end, and so is a lone CR or LF; a Ctrl-Z ends the characters but stays in front of
// the reader, where it ends the text.
using LineEnds = byte_runs::ByteSet<carriage_return, line_feed, end_of_text>;

// A CR last of the bytes at hand: whether an LF follows, only the next bytes can tell.
constexpr uint8_t line_end_undecided = 0xFF;

// The length of the line end at at (a byte that LineEnds contains, before end): 0 for a Ctrl-Z, 2
// for a CR LF, 1 for a lone CR or LF, or line_end_undecided.
inline uint8_t line_end_length(const uint8_t* at, const uint8_t* end)
{
    if (*at == end_of_text)
        return 0;
    if (*at == carriage_return) {
        if (end - at < 2)
            return line_end_undecided;
        if (at[1] == line_feed)
            return 2;
    }
    return 1;
}

// Whole lines of the bytes at hand in a file being read, taken one after another where they lie.
// The scan is the caller's own record, so that a loop over lines keeps it in registers while it
// writes elsewhere; TextFile::begin_scan starts it and TextFile::end_scan gives back what it took.
// The line-end marks of a block of bytes are taken at once, and each mark is cleared as the line
// end it stands for is taken: a mark that is left is the next line end, with no look at the bytes
// before it again.
struct LineScan {
    const uint8_t* next;  // the first byte of the next line
    const uint8_t* end;   // the end of the bytes at hand
    // The marks of the block of bytes ending at marks_end, those before next cleared.
    const uint8_t* marks_end;
    byte_runs::BlockMarks marks;

    // The next line, at most its first max characters, and its line end, when both lie whole in
    // the bytes at hand: taken, and seen there. False, with nothing taken, when they do not, or a
    // Ctrl-Z is next (it stays in front of the reader). The common line, ended by CR LF and no
    // longer than max, is taken in a straight run.
    [[gnu::always_inline]] inline bool take(ByteView& line, uint8_t max)
    {
        const uint8_t* at = next_line_end();
        const auto length = static_cast<size_t>(at - next);
        if (__builtin_expect(at + 1 < end && byte_runs::is_pair(at, carriage_return, line_feed) && length <= max, 1))
            return take_up_to_pair(line, static_cast<uint16_t>(length), at);
        return take_other_end(line, max, at);
    }

private:
    // Where the first byte at or after next lies that ends a line's characters, or end.
    [[gnu::always_inline]] inline const uint8_t* next_line_end()
    {
        for (;;) {
            if (__builtin_expect(marks != 0, 1)) {
                const uint8_t* block = marks_end - byte_runs::block_size;
                const size_t at = byte_runs::take_first_member<LineEnds>(block, marks);
                if (at < byte_runs::block_size)
                    return block + at;
            }
            // No line end lies between next and marks_end: the next block begins at the later.
            const uint8_t* from = next > marks_end ? next : marks_end;
            if (end - from < byte_runs::block_size)
                return from + byte_runs::find_first<LineEnds>(from, static_cast<uint16_t>(end - from));
            marks = LineEnds::block_marks(from);
            marks_end = from + byte_runs::block_size;
        }
    }

    // At most max characters of the line from next up to at.
    [[gnu::always_inline]] inline uint16_t length_up_to(uint8_t max, const uint8_t* at) const
    {
        const auto length = static_cast<size_t>(at - next);
        return length < max ? static_cast<uint16_t>(length) : uint16_t{max};
    }

    // The line from next up to at taken, with the end_length bytes of its line end.
    [[gnu::always_inline]] inline bool take_up_to(ByteView& line, uint8_t max, const uint8_t* at, size_t end_length)
    {
        line = ByteView{next, length_up_to(max, at)};
        next = at + end_length;
        return true;
    }

    // The line of length characters from next, up to the CR LF at at, taken with both: their
    // marks are cleared, the LF's being the next where it lies in the block.
    [[gnu::always_inline]] inline bool take_up_to_pair(ByteView& line, uint16_t length, const uint8_t* at)
    {
        marks &= marks - 1;
        marks &= marks - 1;
        line = ByteView{next, length};
        next = at + 2;
        return true;
    }

    // Every other line: one longer than max, or ended by a lone CR or LF, a CR last of the bytes
    // at hand, a Ctrl-Z, or none. A mark found in the tail, where no marks are kept, clears
    // nothing: marks is 0 there.
    inline bool take_other_end(ByteView& line, uint8_t max, const uint8_t* at)
    {
        if (at == end)
            return false;
        const uint8_t length = line_end_length(at, end);
        if (length == line_end_undecided)
            return false;
        if (length == 0)
            return at != next && take_up_to(line, max, at, 0);
        if (length == 2)
            return take_up_to_pair(line, length_up_to(max, at), at);
        marks &= marks - 1;
        return take_up_to(line, max, at, 1);
    }
};
