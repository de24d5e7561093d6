#include "normaliser/section_marker.h"

#include "normaliser/number_text.h"
#include "normaliser/stop.h"
#include "normaliser/trim_chars.h"

namespace {

constexpr uint8_t marker_window_width = 6;

}

void rewrite_section_marker(ByteView line, TextFile& temporary)
{
    static const ShortString marker_trim_set = {3, {' ', '[', ']'}};
    ShortString window;
    window.length = static_cast<uint8_t>(line.length < marker_window_width ? line.length : marker_window_width);
    for (uint8_t i = 0; i < window.length; ++i)
        window.text[i] = line.data[i];
    ParsedNumber marker = parse_long(trim_chars(marker_trim_set, window));
    if (marker.error_position != 0)
        return;
    temporary.write_char('[', 0);
    temporary.write_number(marker.value, 0);
    temporary.write_char(']', 0);
    temporary.end_line();
    check_io(CheckedStep::section_marker);
}
