// The check of one file: the normal run's pass with its result compared with the file's bytes
// instead of written, its warnings named for the file, and a failure told rather than stopped at;
// and the fix of one file, which checks it first and replaces only a file that would change.
#include "platform/file_check.h"

#include "console/interrupt_setup.h"
#include "console/named_messages.h"
#include "normaliser/file_exists.h"
#include "normaliser/program.h"
#include "normaliser/stop.h"
#include "textfile/comparing_device.h"
#include "textfile/io_error.h"

namespace {

TextFile checked_file;
TextFile comparison_file;
TextFile messages;
TextFile unshown_warnings;

// The exit status of a fix that replaced its file; 0 is left for a file left alone, and 2 for one
// not located or not read, as the check ends.
constexpr uint8_t replaced_status = 1;
constexpr uint8_t not_read_status = 2;

uint16_t discard_written(TextFile& file)
{
    file.buffer_pos = 0;
    return 0;
}

uint16_t discarding_open(TextFile& file)
{
    file.state = TextFileState::output;
    file.transfer_fn = discard_written;
    file.flush_fn = discard_written;
    file.close_fn = device_does_nothing;
    return 0;
}

void put_message_character(uint8_t character)
{
    messages.write_char(character, 0);
}

// The report a normal run would stop with after step, with the name in front; nothing is pending
// afterwards.
CheckVerdict unreadable_after(CheckedStep step, uint16_t code)
{
    take_io_error();
    put_stop_report(code, location_of(step), put_message_character);
    return CheckVerdict::unreadable;
}

CheckVerdict compare_pass(TextFile& warnings)
{
    checked_file.open_read();
    if (pending_io_error != 0)
        return unreadable_after(CheckedStep::open_input, pending_io_error);
    comparison_file.open_write();
    if (pending_io_error != 0) {
        const uint16_t code = take_io_error();
        checked_file.close();
        return unreadable_after(CheckedStep::open_input, code);
    }
    const CheckedStep failed = pass_lines(checked_file, comparison_file, warnings);
    const uint16_t code = take_io_error();
    checked_file.close();
    comparison_file.close();
    if (failed != CheckedStep::none)
        return unreadable_after(failed, code);
    // A close that fails here is one a normal run would stop at: the reading's own close.
    if (pending_io_error != 0)
        return unreadable_after(CheckedStep::close_input, pending_io_error);
    const Comparison comparison = comparison_result();
    if (comparison.outcome == ComparisonOutcome::unreadable)
        return unreadable_after(CheckedStep::line_read, comparison.read_error);
    return comparison.outcome == ComparisonOutcome::same ? CheckVerdict::normalised : CheckVerdict::would_change;
}

// The verdict on the file, with the pass's warnings to warnings and every other message named.
CheckVerdict judge(ByteView name, ByteView shown, TextFile& warnings)
{
    bind_named_messages(messages, shown);
    messages.open_write();
    CheckVerdict verdict;
    if (file_exists(name)) {
        checked_file.assign(name);
        bind_comparison(comparison_file, name);
        verdict = compare_pass(warnings);
    } else {
        const ByteView refusal = literal_view(could_not_locate_text);
        messages.write_text(ByteView{refusal.data, static_cast<uint16_t>(refusal.length - 1)}, 0);
        messages.end_line();
        verdict = CheckVerdict::could_not_locate;
    }
    messages.close();
    return verdict;
}

}

void check_start()
{
    install_ctrl_c_and_critical_error_handlers();
}

CheckVerdict check_file(ByteView name, ByteView shown)
{
    return judge(name, shown, messages);
}

void fix_file(ByteView name, ByteView shown)
{
    // The check's warnings are the replacement's too: only the replacement's are shown.
    unshown_warnings.assign(ByteView{nullptr, 0});
    unshown_warnings.open_fn = discarding_open;
    unshown_warnings.open_write();
    const CheckVerdict verdict = judge(name, shown, unshown_warnings);
    if (verdict != CheckVerdict::would_change)
        check_end(verdict == CheckVerdict::normalised ? 0 : not_read_status);
    bind_named_messages(messages, shown);
    messages.open_write();
    replace_file(name, messages);
    messages.close();
    check_end(replaced_status);
}

void check_end(uint8_t exit_status)
{
    stop_program(exit_status, CheckedStep::none);
}
