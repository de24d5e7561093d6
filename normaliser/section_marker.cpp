#include "normaliser/section_marker.h"

#include "normaliser/number_text.h"
#include "normaliser/stop.h"
#include "normaliser/trim_chars.h"
#include "textfile/decimal_text.h"

namespace {

constexpr uint8_t marker_window_width = 6;

}

void rewrite_section_marker(ByteView line, TextFile& temporary)
{
    static const uint8_t marker_trim_characters[] = {' ', '[', ']'};
    const ByteView marker_trim_set{marker_trim_characters, sizeof marker_trim_characters};
    // The window is looked at where the line lies.
    const ByteView window{line.data, line.length < marker_window_width ? line.length : uint16_t{marker_window_width}};
    ParsedNumber marker = parse_long(trim_chars(marker_trim_set, window));
    if (marker.error_position != 0)
        return;
    // "[", the number and "]" made whole: the file gets the same bytes as from the three writes
    // and the line end, in one move.
    uint8_t text[1 + longest_number_text + 1];
    uint8_t* number_end = text + sizeof text - 1;
    const uint16_t length = static_cast<uint16_t>(put_number_text(marker.value, number_end) + 2);
    // Said for the compiler, which cannot follow length and would see a longer copy from text.
    if (length > sizeof text)
        __builtin_unreachable();
    uint8_t* start = text + sizeof text - length;
    start[0] = '[';
    *number_end = ']';
    temporary.write_line(ByteView{start, length});
    check_io(CheckedStep::section_marker);
}
