// DOS's process services on the host: the command line, the stop report's output and the end.
#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos.h"
#include "platform/host/console_log.h"
#include "platform/host/host_process.h"
#include "platform/host/host_signals.h"

namespace {

int argument_count;
char** argument_values;

// A link named on the command line stands for the file behind it, which is normalised in its own
// directory while the link stays a link.
char resolved_first_word[PATH_MAX];
bool first_word_resolved;

constexpr int most_terminate_actions = 8;
void (*terminate_actions[most_terminate_actions])();
int terminate_action_count;

// What every end does before the process goes: the files' data out, then the actions.
void finish_process()
{
    host::flush_open_files();
    host::flush_console_log();
    while (terminate_action_count > 0)
        terminate_actions[--terminate_action_count]();
}

ByteView view_of(const char* text)
{
    size_t length = strlen(text);
    if (length > UINT16_MAX)
        length = UINT16_MAX;
    return ByteView{reinterpret_cast<const uint8_t*>(text), static_cast<uint16_t>(length)};
}

}

namespace host {

void set_arguments(int count, char** values)
{
    argument_count = count;
    argument_values = values;
    // Only a link to a regular file is resolved: for anything else the program shows the word as
    // it was given when it refuses it.
    struct stat status;
    struct stat target;
    if (count > 1 && lstat(values[1], &status) == 0 && S_ISLNK(status.st_mode) && stat(values[1], &target) == 0 &&
        S_ISREG(target.st_mode))
        first_word_resolved = realpath(values[1], resolved_first_word) != nullptr;
}

void at_terminate(void (*action)())
{
    if (terminate_action_count < most_terminate_actions)
        terminate_actions[terminate_action_count++] = action;
}

void end_by_signal(int signal_number)
{
    finish_process();
    signal(signal_number, SIG_DFL);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, signal_number);
    sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
    raise(signal_number);
    _exit(128 + signal_number);
}

}

namespace dos {

ByteView command_word(uint16_t n)
{
    if (n == 1 && first_word_resolved)
        return view_of(resolved_first_word);
    if (n >= 1 && n < argument_count)
        return view_of(argument_values[n]);
    return ByteView{nullptr, 0};
}

void direct_console_output(uint8_t character)
{
    host::at_dos_call();
    host::flush_console_log();
    while (write(STDOUT_FILENO, &character, 1) < 0 && errno == EINTR) {
    }
}

void terminate(uint8_t exit_status)
{
    host::at_dos_call();
    finish_process();
    _exit(exit_status);
}

}
