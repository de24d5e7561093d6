// The whole pass over arbitrary file contents: the result holds only lines the rules allow, and
// normalising it once more changes nothing and warns of nothing. The pass compared with the file
// (as --check compares it) finds the file the same exactly when the result is the file's bytes.
#include <stddef.h>
#include <stdint.h>
#include <string>

#include "fuzz_support.h"
#include "normaliser/line_rules.h"
#include "normaliser/program.h"
#include "support/recording_device.h"
#include "support/scratch_folder.h"
#include "support/short_string_text.h"
#include "textfile/comparing_device.h"
#include "textfile/io_error.h"

namespace {

struct PassOutcome {
    std::string result;
    std::string warnings;
};

// The file holding content made normal in place as a run makes it, temporary file and rename
// included: the result is only ever seen under the file's own name.
PassOutcome normalise(const std::string& content)
{
    static const std::string input_path = scratch_path("input.txt");
    write_file(input_path, content);

    static TextFile console;
    PassOutcome outcome;
    DeviceRecord warnings;
    bind_recorder(console, warnings, DeviceKind::character_device);
    console.open_write();
    require(pending_io_error == 0, "the console opens");
    replace_file(byte_view(input_path), console);
    console.close();
    require(pending_io_error == 0, "the replacement and the closes succeed");
    outcome.result = read_file(input_path);
    outcome.warnings = warnings.written();
    return outcome;
}

// The pass over a file holding content, its result compared with the file's bytes.
bool compares_same(const std::string& content, std::string& warnings)
{
    static const std::string input_path = scratch_path("input.txt");
    write_file(input_path, content);
    static TextFile input;
    static TextFile comparison;
    static TextFile console;
    DeviceRecord record;
    input.assign(byte_view(input_path));
    input.open_read();
    bind_comparison(comparison, byte_view(input_path));
    comparison.open_write();
    bind_recorder(console, record, DeviceKind::character_device);
    console.open_write();
    require(pending_io_error == 0, "the files of the comparison open");
    require(pass_lines(input, comparison, console) == CheckedStep::none, "the compared pass reads to the end");
    input.close();
    comparison.close();
    console.close();
    require(pending_io_error == 0, "the compared pass and its closes succeed");
    warnings = record.written();
    const Comparison found = comparison_result();
    require(found.outcome != ComparisonOutcome::unreadable, "the file compared with is read");
    return found.outcome == ComparisonOutcome::same;
}

bool is_digit(char character)
{
    return character >= '0' && character <= '9';
}

// "[", an optional "-", a decimal number without leading zeros (and no "-0"), "]".
bool is_plain_marker(const std::string& line)
{
    if (line.size() < 3 || line.front() != '[' || line.back() != ']')
        return false;
    // The sign shifts the start of the digits and shortens their count. For "[-12]" the size is 5
    // and sign is 1, so substr(2, 2) gives "12"; for "[7]" substr(1, 1) gives "7".
    const size_t sign = line[1] == '-' ? 1 : 0;
    const std::string digits = line.substr(1 + sign, line.size() - 2 - sign);
    // "[-]" leaves no digits and is refused, as are "[07]" and "[-0]"; "[0]" passes.
    if (digits.empty() || (digits[0] == '0' && (digits.size() > 1 || sign == 1)))
        return false;
    for (char character : digits) {
        if (!is_digit(character))
            return false;
    }
    return true;
}

// Walks the result line by line, and an empty result passes with no check made. A last line
// without CR LF fails at once, because the search for its end finds nothing.
void require_rule_abiding(const std::string& result)
{
    size_t start = 0;
    while (start < result.size()) {
        const size_t end = result.find("\r\n", start);
        require(end != std::string::npos, "every result line ends in CR LF");
        const std::string line = result.substr(start, end - start);
        require(line.size() <= longest_line, "no result line is longer than 65 characters");
        // The search above stops at a CR LF pair, so a lone CR or LF would still be inside the
        // line and is caught here.
        require(line.find_first_of(std::string("\r\n\x1a", 3)) == std::string::npos,
                "no result line holds a CR, an LF or a Ctrl-Z");
        require(line.empty() || line.back() != ' ', "no result line ends in a blank");
        require(line.empty() || line[0] != '!', "no result line begins with '!'");
        require(line.empty() || line[0] != '[' || is_plain_marker(line), "a result line with '[' is '[' number ']'");
        start = end + 2;
    }
}

// Each warning is "Line " number " too long", the numbers rising from line to line.
void require_plain_warnings(const std::string& warnings)
{
    static const std::string prefix = "Line ";
    static const std::string suffix = " too long\r\n";
    // Starting from 0 makes the first number at least 1. A warning without digits gives number 0
    // and fails the same check.
    long previous = 0;
    size_t start = 0;
    while (start < warnings.size()) {
        require(warnings.compare(start, prefix.size(), prefix) == 0, "a warning begins with 'Line '");
        size_t digits_end = start + prefix.size();
        long number = 0;
        while (digits_end < warnings.size() && is_digit(warnings[digits_end]))
            number = number * 10 + (warnings[digits_end++] - '0');
        require(number > previous, "the warnings' line numbers rise");
        // A text cut off inside the suffix compares unequal, so a partial last warning fails too.
        require(warnings.compare(digits_end, suffix.size(), suffix) == 0, "a warning ends in ' too long' and CR LF");
        previous = number;
        start = digits_end + suffix.size();
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string content(reinterpret_cast<const char*>(data), size);
    const PassOutcome first = normalise(content);
    require_rule_abiding(first.result);
    require_plain_warnings(first.warnings);
    std::string compared_warnings;
    require(compares_same(content, compared_warnings) == (first.result == content),
            "the comparison finds the file the same exactly when the result is its bytes");
    require(compared_warnings == first.warnings, "the compared pass gives the pass's warnings");
    const PassOutcome second = normalise(first.result);
    require(second.result == first.result, "normalising the result again gives the same bytes");
    require(second.warnings.empty(), "normalising the result again gives no warning");
    std::string second_warnings;
    require(compares_same(first.result, second_warnings), "the comparison finds the result the same");
    return 0;
}
