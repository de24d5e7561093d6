#include "platform/host/terminal.h"
#include "platform/host/write_all.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "platform/host/host_process.h"

namespace {

constexpr int answer_timeout_ms = 500;
constexpr size_t longest_answer = 32;

bool is_open;
int input_fd = -1;  // the same terminal, opened for reading: standard error may be write-only
struct termios saved_settings;

void restore_settings()
{
    // TCSADRAIN: what the program drew reaches the terminal before the shell's settings return.
    while (tcsetattr(STDERR_FILENO, TCSADRAIN, &saved_settings) != 0 && errno == EINTR) {
    }
}

// While the program runs the terminal echoes nothing (not even its own ^C), hands every key over
// without waiting for a line, and a signal key flushes neither typed-ahead keys nor the output
// still on its way to the screen.
bool set_run_settings()
{
    struct termios settings = saved_settings;
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOCTL | ICANON);
    settings.c_lflag |= NOFLSH;
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    return tcsetattr(STDERR_FILENO, TCSANOW, &settings) == 0;
}

int pending_input()
{
    int count = 0;
    if (ioctl(input_fd, FIONREAD, &count) != 0)
        return 0;
    return count;
}

long milliseconds_now()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

// Reads up to the answer's final 'R', within what is left of the timeout.
bool read_answer(char* answer, size_t size)
{
    const long deadline = milliseconds_now() + answer_timeout_ms;
    size_t length = 0;
    while (length + 1 < size) {
        const long left = deadline - milliseconds_now();
        if (left <= 0)
            return false;
        pollfd input{input_fd, POLLIN, 0};
        const int ready = poll(&input, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        char byte;
        const ssize_t got = read(input_fd, &byte, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got != 1)
            return false;
        answer[length++] = byte;
        if (byte == 'R') {
            answer[length] = 0;
            return true;
        }
    }
    return false;
}

}

namespace host {

bool open_terminal()
{
    if (!isatty(STDERR_FILENO) || tcgetpgrp(STDERR_FILENO) != getpgrp())
        return false;
    if (tcgetattr(STDERR_FILENO, &saved_settings) != 0)
        return false;
    const char* name = ttyname(STDERR_FILENO);
    input_fd = name != nullptr ? open(name, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC) : -1;
    if (input_fd < 0 || !set_run_settings()) {
        if (input_fd >= 0)
            close(input_fd);
        input_fd = -1;
        return false;
    }
    at_terminate(restore_settings);
    is_open = true;
    return true;
}

bool terminal_is_open()
{
    return is_open;
}

TerminalSize terminal_size()
{
    struct winsize size {};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0)
        return TerminalSize{0, 0};
    return TerminalSize{size.ws_col, size.ws_row};
}

bool ask_terminal_cursor(uint16_t& row, uint16_t& column)
{
    if (pending_input() > 0)
        return false;
    static const uint8_t question[] = {0x1B, '[', '6', 'n'};
    write_to_terminal(question, sizeof question);
    char answer[longest_answer];
    unsigned answered_row = 0;
    unsigned answered_column = 0;
    if (!read_answer(answer, sizeof answer) || sscanf(answer, "\x1B[%u;%uR", &answered_row, &answered_column) != 2)
        return false;
    const TerminalSize size = terminal_size();
    if (answered_row < 1 || answered_row > size.rows || answered_column < 1 || answered_column > size.columns)
        return false;
    row = static_cast<uint16_t>(answered_row - 1);
    column = static_cast<uint16_t>(answered_column - 1);
    return true;
}

void write_to_terminal(const uint8_t* bytes, size_t count)
{
    write_all(STDERR_FILENO, bytes, count);  // a terminal that hung up shows nothing more
}

bool terminal_key_pending()
{
    return is_open && pending_input() > 0;
}

uint8_t read_terminal_key()
{
    uint8_t key = 0;
    if (is_open) {
        while (read(input_fd, &key, 1) < 0 && errno == EINTR) {
        }
    }
    return key;
}

}
