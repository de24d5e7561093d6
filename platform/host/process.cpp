// DOS's process services on the host: the command line, the stop report's output and the end.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/console_transcript.h"
#include "platform/dos_services.h"
#include "platform/host/files/file_output.h"
#include "platform/host/host_signals.h"
#include "platform/host/name_list.h"
#include "platform/host/posix_calls.h"
#include "platform/host/process.h"
#include "platform/host/terminal/console_log.h"

namespace {

int argument_count;
char** argument_values;

const char* report_name;  // the name a stop report is told for, or null
bool report_begun;

constexpr int most_terminate_actions = 8;
void (*terminate_actions[most_terminate_actions])();
int terminate_action_count;

// What every end does before the process goes: the files' data out, then the actions.
void finish_process()
{
    host::write_out_open_files();
    host::finish_console_log();
    while (terminate_action_count > 0)
        terminate_actions[--terminate_action_count]();
}

}

namespace host {

void open_standard_streams()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (host::posix.fcntl(fd, F_GETFD, 0) >= 0 || errno != EBADF)
            continue;
        // The lowest free descriptor is this one, unless it was open after all. Without it the
        // program could not run safely: a file it opens would take the stream's place.
        const int opened =
            host::retried(host::posix.open, "/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, mode_t{0});
        if (opened < 0)
            _exit(dos::too_many_open_files);
        if (opened != fd)
            host::posix.close(opened);
    }
}

ByteView view_of(const char* text)
{
    size_t length = strlen(text);
    if (length > UINT16_MAX)
        length = UINT16_MAX;
    return ByteView{reinterpret_cast<const uint8_t*>(text), static_cast<uint16_t>(length)};
}

void set_arguments(int count, char** values)
{
    argument_count = count;
    argument_values = values;
}

void name_stop_report(const char* name)
{
    report_name = name;
}

void at_terminate(void (*action)())
{
    if (terminate_action_count < most_terminate_actions)
        terminate_actions[terminate_action_count++] = action;
}

void take_default_action(int signal_number)
{
    signal(signal_number, SIG_DFL);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, signal_number);
    sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
    raise(signal_number);
}

void end_by_signal(int signal_number)
{
    finish_process();
    take_default_action(signal_number);
    _exit(128 + signal_number);
}

}

namespace dos {

ByteView command_word(uint16_t n)
{
    if (n >= 1 && n < argument_count)
        return host::view_of(argument_values[n]);
    return ByteView{nullptr, 0};
}

void direct_console_output(uint8_t character)
{
    host::at_dos_call();
    if (report_name != nullptr) {
        if (!report_begun) {
            report_begun = true;
            host::begin_named_message(report_name);
        }
        platform::console_transcript(&character, 1, platform::ControlCodes::acted_on);
        return;
    }
    host::finish_console_log();
    host::hold_terminal_for_report();
    // A standard output that cannot take it (a reader that has gone, say) loses the character.
    host::retried(host::posix.write, STDOUT_FILENO, static_cast<const void*>(&character), size_t{1});
}

void terminate(uint8_t exit_status)
{
    host::at_dos_call();
    finish_process();
    _exit(exit_status);
}

}
