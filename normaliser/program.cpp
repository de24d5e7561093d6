#include "normaliser/program.h"

#include "console/console_device.h"
#include "console/console_screen.h"
#include "console/interrupt_setup.h"
#include "normaliser/file_exists.h"
#include "normaliser/line_rules.h"
#include "normaliser/stop.h"
#include "normaliser/temporary_name.h"
#include "platform/dos_services.h"
#include "textfile/io_error.h"

namespace {

TextFile input_file;
TextFile temporary_file;
TemporaryName temporary_name;
ShortString line;

[[noreturn]] void refuse_missing_file(ByteView word)
{
    standard_output.write_text(literal_view(could_not_locate_text), 0);
    write_shown_as_glyphs(standard_output, word);
    standard_output.end_line();
    check_io(CheckedStep::could_not_locate);
    stop_program(0, CheckedStep::none);
}

// A line that the scan could not take: the end test and the reading, either of which may refill
// the buffer and fail. Returned by value, so that the pass keeps its own view in registers.
struct LineApart {
    ByteView text;
    CheckedStep failed;  // the step that ended the pass, or none
    bool ended;          // the end of the file: no line
};

[[gnu::noinline]] LineApart take_line_apart(TextFile& input)
{
    LineApart taken{ByteView{line.text, 0}, CheckedStep::none, input.at_end()};
    if (pending_io_error != 0)
        taken.failed = CheckedStep::end_test;
    else if (!taken.ended) {
        taken.text = input.next_line(line, ShortString::capacity);
        if (pending_io_error != 0)
            taken.failed = CheckedStep::line_read;
    }
    return taken;
}

}

CheckedStep pass_lines(TextFile& input, TextFile& temporary, TextFile& console)
{
    platform::LineNumber number = 0;
    LineScan scan = input.begin_scan();
    LinePut put = temporary.begin_put();
    for (;;) {
        // The common line lies whole at hand: the end test and the reading, which could not fail,
        // are taken in one step.
        ByteView text;
        if (!scan.take(text, ShortString::capacity)) {
            input.end_scan(scan);
            const LineApart taken = take_line_apart(input);
            if (taken.failed != CheckedStep::none || taken.ended) {
                temporary.end_put(put);
                return taken.failed;
            }
            text = taken.text;
            scan = input.begin_scan();
        }
        ++number;
        // The view ends at the next reading, before which the rules are done with it.
        apply_line_rules(text, number, temporary, put, console);
    }
}

void run_pass(TextFile& input, TextFile& temporary, TextFile& console)
{
    check_io(pass_lines(input, temporary, console));
}

namespace {

// The steps of replace_file, laid into the normal run itself: on DOS, where nothing else calls
// them, the program holds no call for them.
[[gnu::always_inline]] inline void replace_in_place(ByteView word, TextFile& console)
{
    input_file.assign(word);
    input_file.open_read();
    check_io(CheckedStep::open_input);
    make_temporary_name(word, temporary_name);
    temporary_file.assign(temporary_name.view);
    // Created over the input itself, the temporary file would empty it before a line is read.
    if (is_temporary_name(word))
        set_io_error(dos::access_denied);
    else
        temporary_file.open_write();
    check_io(CheckedStep::create_temporary);

    run_pass(input_file, temporary_file, console);

    // The input is erased only once the whole result is on disk beside it.
    input_file.close();
    check_io(CheckedStep::close_input);
    temporary_file.close();
    check_io(CheckedStep::close_temporary);
    input_file.erase();
    check_io(CheckedStep::erase_input);
    temporary_file.rename(word);
    check_io(CheckedStep::rename_temporary);
}

}

void replace_file(ByteView word, TextFile& console)
{
    replace_in_place(word, console);
}

void zelmor_main()
{
    install_ctrl_c_and_critical_error_handlers();
    console_init();

    const ByteView word = dos::command_word(1);
    if (!file_exists(word))
        refuse_missing_file(word);
    clear_screen();
    replace_in_place(word, standard_output);
    stop_program(0, CheckedStep::none);
}
