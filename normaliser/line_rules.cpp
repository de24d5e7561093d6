#include "normaliser/line_rules.h"

#include "normaliser/section_marker.h"
#include "normaliser/stop.h"

void apply_line_rules(ByteView line, platform::LineNumber line_number, TextFile& temporary, TextFile& console)
{
    if (line.length > 0 && line.data[0] == '!')
        return;
    while (line.length > 0 && line.data[line.length - 1] == ' ')
        --line.length;
    if (line.length > longest_line) {
        console.write_text(literal_view("Line "), 0);
        console.write_line_number(line_number, 0);
        console.write_text(literal_view(" too long"), 0);
        console.end_line();
        check_io(CheckedStep::long_line_warning);
        return;
    }
    if (line.length > 0 && line.data[0] == '[') {
        rewrite_section_marker(line, temporary);
        return;
    }
    temporary.write_line(line);
    check_io(CheckedStep::plain_line);
}
