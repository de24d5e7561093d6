#include "normaliser/line_rules.h"

#include "normaliser/section_marker.h"
#include "normaliser/stop.h"
#include "textfile/byte_runs.h"
#include "textfile/decimal_text.h"

namespace {

constexpr char warning_before[] = "Line ";
constexpr char warning_after[] = " too long";

// "Line ", the line number and " too long", made whole: the console gets the same bytes as from
// three writes and a line end, in one move.
void warn_too_long(platform::LineNumber line_number, TextFile& console)
{
    constexpr uint16_t before = sizeof warning_before - 1;
    constexpr uint16_t after = sizeof warning_after - 1;
    uint8_t warning[before + most_decimal_digits + after];
    uint8_t* digits_end = warning + before + most_decimal_digits;
    const uint16_t digits = put_decimal_digits(line_number, digits_end);
    uint8_t* start = digits_end - digits - before;
    __builtin_memcpy(start, warning_before, before);
    __builtin_memcpy(digits_end, warning_after, after);
    const auto length = static_cast<uint16_t>(before + digits + after);
    // Said for the compiler, which cannot follow digits and would see a longer copy from warning.
    if (length > sizeof warning)
        __builtin_unreachable();
    console.write_line(ByteView{start, length});
}

}

void apply_line_rules(ByteView line, platform::LineNumber line_number, TextFile& temporary, LinePut& put,
                      TextFile& console)
{
    // Most lines are plain: the other rules are laid out of their way.
    if (__builtin_expect(line.length > 0 && line.data[0] == '!', 0))
        return;
    while (line.length > 0 && line.data[line.length - 1] == ' ')
        --line.length;
    if (__builtin_expect(line.length > longest_line, 0)) {
        warn_too_long(line_number, console);
        check_io(CheckedStep::long_line_warning);
        return;
    }
    // Only a section marker and a line written apart use the file itself.
    if (__builtin_expect(line.length > 0 && line.data[0] == '[', 0)) {
        temporary.end_put(put);
        rewrite_section_marker(line, temporary);
    } else {
        if (__builtin_expect(temporary.put_line(put, line), 1))
            return;
        // Every failure before this line stopped the pass: none is pending.
        temporary.end_put(put);
        temporary.write_line_apart(line);
        check_io(CheckedStep::plain_line);
    }
    put = temporary.begin_put();
}
