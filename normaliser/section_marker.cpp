#include "normaliser/section_marker.h"

#include "normaliser/number_text.h"
#include "normaliser/stop.h"
#include "normaliser/trim_chars.h"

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
    temporary.write_char('[', 0);
    temporary.write_number(marker.value, 0);
    temporary.write_char(']', 0);
    temporary.end_line();
    check_io(CheckedStep::section_marker);
}
