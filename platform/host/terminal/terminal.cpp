// The terminal on standard error: opening it, holding it (lock and settings), asking it where its
// cursor is, writing to it without ever blocking past a termination request, and its keys.
//
// Parts: the terminal's state, one record; its settings; its input (the answer to the cursor
// question and the keys typed meanwhile); opening it and its size; holding it for a screen; the
// cursor question; writing; holding it for message lines; the keys.
#include "platform/host/terminal/terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "platform/host/host_signals.h"
#include "platform/host/posix_calls.h"
#include "platform/host/terminal/job_control.h"

namespace {

constexpr int answer_wait_ms = 200;
constexpr int late_answer_wait_ms = 300;  // more, before the terminal is given up
constexpr int blocked_output_wait_ms = 1000;
constexpr int no_timeout = -1;
constexpr uint8_t escape = 0x1B;
constexpr size_t longest_answer = 24;
constexpr size_t most_typed_keys = 64;

// Keys that came while an answer was awaited, for the keyboard to hand out first.
struct TypedKeys {
    uint8_t keys[most_typed_keys];
    size_t count;
    size_t taken;
};

// Everything this run knows of the terminal, in one record.
struct TerminalState {
    // The terminal device, opened twice of its own: for its input and its lock, and for writing
    // without blocking (standard error's open file is the shell's too, and must stay as it is).
    int input_fd = -1;
    int output_fd = -1;

    bool held;              // for a screen
    bool lines_held;        // for message lines only, the settings left alone
    bool settings_changed;  // held in the foreground
    struct termios saved_settings;

    bool output_dropped;  // for this turn at the terminal
    bool hung_up;         // for good

    bool answer_outstanding;
    int64_t answer_deadline;
    TypedKeys typed;
};

TerminalState terminal;

// 64 bits: a 32-bit long of milliseconds runs over after 24.9 days of a machine's uptime.
int64_t milliseconds_now()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

// Standard error's terminal device, opened anew with its own open file.
int open_device(int access)
{
    const char* name = ttyname(STDERR_FILENO);
    return name == nullptr ? -1 : open(name, access | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

bool in_foreground()
{
    return tcgetpgrp(terminal.input_fd) == getpgrp();
}

// TERM unset, empty or "dumb": a terminal that cannot move its cursor gets the lines of a log.
bool can_show_screen()
{
    const char* name = getenv("TERM");
    return name != nullptr && name[0] != 0 && strcmp(name, "dumb") != 0;
}

// While the program runs the terminal echoes nothing (not even its own ^C), hands every key over
// without waiting for a line, and a signal key flushes neither typed-ahead keys nor the output
// still on its way to the screen.
bool set_run_settings()
{
    struct termios settings = terminal.saved_settings;
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOCTL | ICANON);
    settings.c_lflag |= NOFLSH;
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    return tcsetattr(terminal.input_fd, TCSANOW, &settings) == 0;
}

// What the program drew reaches the terminal before the found settings return, unless the
// terminal takes nothing: then they return at once.
void restore_settings()
{
    if (!terminal.output_dropped && tcsetattr(terminal.input_fd, TCSADRAIN, &terminal.saved_settings) == 0)
        return;
    host::retried(tcsetattr, terminal.input_fd, TCSANOW, static_cast<const termios*>(&terminal.saved_settings));
}

int pending_input()
{
    int count = 0;
    if (ioctl(terminal.input_fd, FIONREAD, &count) != 0)
        return 0;
    return count;
}

void keep_typed_key(uint8_t key)
{
    if (terminal.typed.count < most_typed_keys)
        terminal.typed.keys[terminal.typed.count++] = key;
}

// Takes the answer ESC [ row ; column R from the input until the deadline, and past it only bytes
// that are waiting already, no more than an answer and the kept keys: however many bytes keep
// coming, the wait ends in time. Anything else read meanwhile was typed and is kept as keys.
bool read_answer(int64_t deadline, unsigned& row, unsigned& column)
{
    uint8_t answer[longest_answer];
    size_t length = 0;
    size_t read_late = 0;
    for (;;) {
        const int64_t left = deadline - milliseconds_now();
        if (left <= 0 && ++read_late > longest_answer + most_typed_keys)
            break;
        uint8_t byte;
        const ssize_t got = read(terminal.input_fd, &byte, 1);
        if (got != 1) {
            if (left <= 0 || (got < 0 && errno != EAGAIN && errno != EINTR))
                break;
            pollfd input{terminal.input_fd, POLLIN, 0};
            poll(&input, 1, static_cast<int>(left));
            continue;
        }
        const bool fits = length == 0   ? byte == escape
                          : length == 1 ? byte == '['
                                        : (byte >= '0' && byte <= '9') || byte == ';' || byte == 'R';
        if (!fits || length == sizeof answer) {
            for (size_t i = 0; i < length; ++i)
                keep_typed_key(answer[i]);
            length = 0;
            if (byte != escape) {
                keep_typed_key(byte);
                continue;
            }
        }
        answer[length++] = byte;
        if (byte != 'R')
            continue;
        row = 0;
        column = 0;
        size_t at = 2;
        for (; at < length && answer[at] != ';'; ++at)
            row = row * 10 + (answer[at] - '0');
        for (++at; at + 1 < length; ++at)
            column = column * 10 + (answer[at] - '0');
        return true;
    }
    for (size_t i = 0; i < length; ++i)
        keep_typed_key(answer[i]);
    return false;
}

// Keys typed while an answer was awaited and not read by the program go back to the terminal's
// input for whoever reads next, where the system lets a program type into its own terminal.
void give_back_typed_keys()
{
    for (; terminal.typed.taken < terminal.typed.count; ++terminal.typed.taken)
        ioctl(terminal.input_fd, TIOCSTI, &terminal.typed.keys[terminal.typed.taken]);
    terminal.typed.count = 0;
    terminal.typed.taken = 0;
}

void read_away_late_answer()
{
    if (!terminal.answer_outstanding)
        return;
    terminal.answer_outstanding = false;
    unsigned row;
    unsigned column;
    read_answer(terminal.answer_deadline, row, column);
}

}

namespace host {

bool open_terminal()
{
    if (!isatty(STDERR_FILENO) || !can_show_screen() || tcgetpgrp(STDERR_FILENO) != getpgrp())
        return false;
    terminal.input_fd = open_device(O_RDONLY);
    terminal.output_fd = open_device(O_WRONLY);
    if (terminal.input_fd >= 0 && terminal.output_fd >= 0)
        return true;
    if (terminal.input_fd >= 0)
        close(terminal.input_fd);
    if (terminal.output_fd >= 0)
        close(terminal.output_fd);
    terminal.input_fd = -1;
    terminal.output_fd = -1;
    return false;
}

TerminalSize terminal_size()
{
    struct winsize size {};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0)
        return TerminalSize{0, 0};
    return TerminalSize{size.ws_col, size.ws_row};
}

bool take_terminal(TerminalTake take)
{
    if (terminal.held)
        return true;
    if (terminal.input_fd < 0 || (take != TerminalTake::wait_at_end && !in_foreground()))
        return false;
    const int operation = take == TerminalTake::try_once ? LOCK_EX | LOCK_NB : LOCK_EX;
    while (flock(terminal.input_fd, operation) != 0) {
        if (errno != EINTR || break_or_termination_has_come() || job_control_noted())
            return false;
    }
    set_terminal_stops(TerminalStops::ignored);
    terminal.output_dropped = terminal.hung_up;
    terminal.settings_changed = false;
    const bool foreground = in_foreground();
    if (foreground && tcgetattr(terminal.input_fd, &terminal.saved_settings) == 0 && set_run_settings())
        terminal.settings_changed = true;
    if (!terminal.settings_changed && (foreground || take != TerminalTake::wait_at_end)) {
        set_terminal_stops(TerminalStops::as_usual);
        flock(terminal.input_fd, LOCK_UN);
        return false;
    }
    terminal.held = true;
    return true;
}

bool terminal_is_held()
{
    return terminal.held;
}

void release_terminal()
{
    if (!terminal.held)
        return;
    if (terminal.settings_changed) {
        read_away_late_answer();
        give_back_typed_keys();
        restore_settings();
    }
    set_terminal_stops(TerminalStops::as_usual);
    flock(terminal.input_fd, LOCK_UN);
    terminal.held = false;
    terminal.settings_changed = false;
}

bool ask_terminal_cursor(uint16_t& row, uint16_t& column)
{
    if (!terminal.settings_changed || terminal.output_dropped || terminal.answer_outstanding || pending_input() > 0)
        return false;
    static const uint8_t question[] = {escape, '[', '6', 'n'};
    write_to_terminal(question, sizeof question);
    const int64_t asked = milliseconds_now();
    unsigned answered_row = 0;
    unsigned answered_column = 0;
    if (!read_answer(asked + answer_wait_ms, answered_row, answered_column)) {
        terminal.answer_outstanding = true;
        terminal.answer_deadline = asked + answer_wait_ms + late_answer_wait_ms;
        return false;
    }
    const TerminalSize size = terminal_size();
    if (answered_row < 1 || answered_row > size.rows || answered_column < 1 || answered_column > size.columns)
        return false;
    row = static_cast<uint16_t>(answered_row - 1);
    column = static_cast<uint16_t>(answered_column - 1);
    return true;
}

void write_to_terminal(const uint8_t* bytes, size_t count, TerminalWrite purpose)
{
    if (!terminal.held || terminal.output_dropped)
        return;
    // Not through the table of file calls: the terminal is no file step, and its writes wait in
    // their own way while it takes nothing.
    while (count > 0) {
        const ssize_t written = write(terminal.output_fd, bytes, count);
        if (written > 0) {
            bytes += written;
            count -= static_cast<size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written == 0 || errno != EAGAIN) {
            terminal.hung_up = true;  // a terminal that hung up shows nothing more
            terminal.output_dropped = true;
            return;
        }
        const bool job_control = job_control_noted();
        if (job_control && purpose == TerminalWrite::drawing)
            return;
        const int timeout = job_control || break_or_termination_has_come() ? blocked_output_wait_ms : no_timeout;
        pollfd output{terminal.output_fd, POLLOUT, 0};
        if (poll(&output, 1, timeout) == 0) {
            terminal.output_dropped = true;
            return;
        }
    }
}

bool take_terminal_for_lines(LinesTake take)
{
    if (terminal.lines_held)
        return true;
    if (terminal.input_fd < 0)
        terminal.input_fd = open_device(O_RDONLY);
    if (terminal.input_fd < 0)
        return true;
    const int operation = take == LinesTake::try_once ? LOCK_EX | LOCK_NB : LOCK_EX;
    while (flock(terminal.input_fd, operation) != 0) {
        if (errno != EINTR || break_or_termination_has_come())
            return false;
        // Nothing is held while waiting: a stop or a quit is acted on at once.
        if (job_control_noted())
            at_job_control_point();
    }
    // Written in the background too, and never stopped for it while other runs wait for the lock.
    set_terminal_stops(TerminalStops::ignored);
    terminal.lines_held = true;
    return true;
}

void release_terminal_for_lines()
{
    if (!terminal.lines_held)
        return;
    set_terminal_stops(TerminalStops::as_usual);
    flock(terminal.input_fd, LOCK_UN);
    terminal.lines_held = false;
}

bool terminal_key_pending()
{
    return terminal.settings_changed && (terminal.typed.taken < terminal.typed.count || pending_input() > 0);
}

uint8_t read_terminal_key()
{
    uint8_t key = 0;
    if (!terminal.settings_changed)
        return key;
    if (terminal.typed.taken < terminal.typed.count)
        return terminal.typed.keys[terminal.typed.taken++];
    retried(read, terminal.input_fd, static_cast<void*>(&key), size_t{1});
    return key;
}

}
