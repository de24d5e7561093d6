// Each console message line goes to standard error in one write, for logs and pipes; when standard
// error is the terminal that shows the screen, the screen alone shows it. Several whole lines may
// share a write, held back only until the program next touches a file or ends, so a log shared by
// several runs never gets a line torn apart and still sees the messages in their order. A terminal
// that shows no screen of this run gets the lines in the same batches, each while no other run
// holds it, and they wait meanwhile: at the end, or when the lines held back fill their batch,
// the run waits its turn. The tty driver's work on the lines runs in the write that hands them
// over, so a terminal's batch is written by a helper while the run goes on, the terminal held for
// this run until it is done; the next batch fills meanwhile.
#include "platform/console_transcript.h"

#include <string.h>
#include <unistd.h>

#include "platform/host/descriptor_requests.h"
#include "platform/host/host_signals.h"
#include "platform/host/terminal/console_log.h"
#include "platform/host/terminal/cp437_glyphs.h"
#include "platform/host/terminal/terminal.h"
#include "platform/host/terminal/terminal_display.h"
#include "platform/host/write_all.h"

namespace {

// A pipe takes a write of this size whole, never mixed with another writer's. A terminal is
// written under its lock instead, and fewer, larger batches hand over less often.
constexpr uint16_t batch_size = 4096;
constexpr uint16_t terminal_batch_size = 32768;
constexpr uint16_t line_limit = 1024;
static_assert(line_limit * host::longest_glyph + 1 <= batch_size, "a whole line fits one write");

uint8_t batches[2][terminal_batch_size];
uint8_t* batch = batches[0];
uint16_t batch_length;

// The batch in the helper's hands, and the process whose helper it is: a forked process has none.
const uint8_t* handed_batch;
bool batch_handed;
pid_t writing_process;

int write_handed_batch(int fd, off_t length)
{
    host::write_all(fd, handed_batch, static_cast<size_t>(length));  // as a log, the terminal may lose them
    return 0;
}

host::DescriptorRequests terminal_writes{write_handed_batch};

uint8_t pending_line[line_limit];
uint16_t pending_length;

bool to_terminal()
{
    static const bool is_terminal = isatty(STDERR_FILENO) == 1;
    return is_terminal;
}

// if_free: the lines go to the helper unless another run holds the terminal; until_free: to the
// helper, once the terminal is free; until_written: written before the call returns.
enum class BatchWait : uint8_t { if_free, until_free, until_written };

// Once the batch in the helper's hands is written, the terminal is given up; if_free only checks.
bool settle_handed_batch(BatchWait wait)
{
    if (!batch_handed)
        return true;
    if (writing_process != getpid()) {
        batch_handed = false;  // a forked process's copy: the batch is its parent's to write
        return true;
    }
    if (wait == BatchWait::if_free && host::is_working_on(terminal_writes, STDERR_FILENO))
        return false;
    host::wait_for(terminal_writes, STDERR_FILENO);
    batch_handed = false;
    host::release_terminal_for_lines();
    return true;
}

bool hand_batch_over()
{
    if (writing_process != 0 && writing_process != getpid())
        return false;
    handed_batch = batch;
    if (!host::ask(terminal_writes, STDERR_FILENO, batch_length))
        return false;
    writing_process = getpid();
    batch_handed = true;
    batch = batch == batches[0] ? batches[1] : batches[0];
    batch_length = 0;
    return true;
}

// The lines held back go out in one write; to a terminal only while this run holds it, which it
// waits for or not.
void write_batch(BatchWait wait)
{
    if (to_terminal() && !settle_handed_batch(wait))
        return;
    if (batch_length == 0)
        return;
    if (to_terminal()) {
        const bool taken = host::take_terminal_for_lines(wait == BatchWait::if_free ? host::LinesTake::try_once
                                                                                    : host::LinesTake::wait);
        // Held by another run, the lines wait; a wait that a break or a termination request ended
        // (the run is ending) writes them all the same.
        if (!taken && wait == BatchWait::if_free)
            return;
        if (taken && wait != BatchWait::until_written && hand_batch_over())
            return;
    }
    host::write_all(STDERR_FILENO, batch, batch_length);  // a log that cannot take them loses the lines
    batch_length = 0;
    host::release_terminal_for_lines();
}

// Room for size bytes at the end of the batch, which is written out first if they would not fit.
uint8_t* room_in_batch(uint16_t size)
{
    // A pipe's limit first, so that a line costs no look at the kind of stream.
    const uint32_t length = uint32_t{batch_length} + size;
    if (length > batch_size && (length > terminal_batch_size || !to_terminal()))
        write_batch(BatchWait::until_free);
    uint8_t* room = batch + batch_length;
    batch_length = static_cast<uint16_t>(batch_length + size);
    return room;
}

// A terminal that does not show the screen (the program runs in the background, say) still never
// gets a byte of a name raw: each character goes out as its glyph, as the screen would show it.
void put_line(const uint8_t* text, uint16_t length, bool line_end)
{
    if (!to_terminal()) {
        uint8_t* room = room_in_batch(static_cast<uint16_t>(length + (line_end ? 1 : 0)));
        memcpy(room, text, length);
        if (line_end)
            room[length] = '\n';
        return;
    }
    uint8_t shown[line_limit * host::longest_glyph + 1];
    uint16_t used = static_cast<uint16_t>(host::put_glyphs(text, length, shown));
    if (line_end)
        shown[used++] = '\n';
    memcpy(room_in_batch(used), shown, used);
}

// Holds the characters up to end back for the line they begin or go on: a message longer than the
// line buffer goes out in parts, still unbroken on the log.
void hold(const uint8_t* characters, const uint8_t* end)
{
    while (characters != end) {
        if (pending_length == sizeof pending_line) {
            put_line(pending_line, pending_length, false);
            pending_length = 0;
        }
        const size_t room = sizeof pending_line - pending_length;
        const size_t left = static_cast<size_t>(end - characters);
        const size_t taken = left < room ? left : room;
        memcpy(pending_line + pending_length, characters, taken);
        pending_length = static_cast<uint16_t>(pending_length + taken);
        characters += taken;
    }
}

}

namespace platform {

// Every console transfer comes here before its break test, so an interrupt key pressed since the
// last platform call reaches the Ctrl-Break vector in time, also when the transfer is empty.
void console_transcript(const uint8_t* characters, uint16_t count, ControlCodes codes)
{
    host::at_platform_call();
    if (host::adapter_is_shown())
        return;
    const uint8_t* const end = characters + count;
    while (characters != end) {
        // A line feed that is shown as its glyph ends no line.
        const uint8_t* line_end =
            codes == ControlCodes::acted_on
                ? static_cast<const uint8_t*>(memchr(characters, '\n', static_cast<size_t>(end - characters)))
                : nullptr;
        if (line_end == nullptr) {
            hold(characters, end);
            return;
        }
        // A whole line with nothing held before it goes out from where it lies.
        if (pending_length == 0 && line_end - characters <= line_limit) {
            const bool carriage_return_before = line_end != characters && line_end[-1] == '\r';
            put_line(characters, static_cast<uint16_t>(line_end - characters - (carriage_return_before ? 1 : 0)), true);
        } else {
            hold(characters, line_end);
            if (pending_length > 0 && pending_line[pending_length - 1] == '\r')
                --pending_length;
            put_line(pending_line, pending_length, true);
            pending_length = 0;
        }
        characters = line_end + 1;
    }
}

}

namespace host {

void write_console_log()
{
    write_batch(BatchWait::if_free);
    draw_owed_screen(OwedFrame::when_due);
}

void finish_console_log()
{
    write_batch(BatchWait::until_written);
    draw_owed_screen(OwedFrame::now);
}

void settle_console_log()
{
    settle_handed_batch(BatchWait::until_free);
}

void hold_terminal_for_report()
{
    if (to_terminal() && !adapter_is_shown() && isatty(STDOUT_FILENO) == 1)
        take_terminal_for_lines(LinesTake::wait);
}

}
