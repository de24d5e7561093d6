#include "platform/host/fix_word.h"

#include <errno.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/file_check.h"
#include "platform/host/files/access_times.h"
#include "platform/host/host_signals.h"
#include "platform/host/name_list.h"
#include "platform/host/process.h"
#include "platform/host/standard_input_copy.h"

namespace {

// The fix's own outcomes, as its process ends (fix_file); any other status is a stop's.
constexpr int left_alone_status = 0;
constexpr int replaced_status = 1;
constexpr int break_status = 255;

enum class FixStatus : uint8_t { all_normal = 0, not_fixed = 2 };

// The run's own signals go on to the fix under way, which acts on them as a normal run does; the
// run then ends as that fix ended.
const int passed_signals[] = {SIGINT, SIGTERM, SIGHUP};
volatile sig_atomic_t fix_under_way;  // the process id of the fix, 0 between fixes
volatile sig_atomic_t signal_come;

extern "C" void pass_signal_on(int signal_number)
{
    signal_come = signal_number;
    const pid_t fix = fix_under_way;
    if (fix > 0)
        kill(fix, signal_number);
}

// Ends the run as a break or a termination request ends a normal run, with 255, or as the
// signal that ended the fix under way (one a run does not catch) would.
[[noreturn]] void end_as(int wait_status)
{
    host::remove_standard_input_copy();
    if (WIFSIGNALED(wait_status))
        host::take_default_action(WTERMSIG(wait_status));
    _exit(break_status);
}

// The wait status of the fix of one file, made in a process of its own.
int fix_in_own_process(const char* path, const char* shown)
{
    const pid_t fix = fork();
    if (fix < 0) {
        host::tell(shown, "Could not fix");
        return W_EXITCODE(static_cast<int>(FixStatus::not_fixed), 0);
    }
    if (fix == 0) {
        host::catch_signals();
        host::files::set_access_times(host::files::AccessTimes::kept);
        host::name_stop_report(shown);
        check_start();
        fix_file(host::view_of(path), host::view_of(shown));
    }
    fix_under_way = fix;
    int wait_status = 0;
    while (waitpid(fix, &wait_status, 0) < 0) {
        if (errno != EINTR) {
            wait_status = W_EXITCODE(static_cast<int>(FixStatus::not_fixed), 0);
            break;
        }
    }
    fix_under_way = 0;
    return wait_status;
}

bool signal_has_come()
{
    return signal_come != 0;
}

bool ended_by_break(int wait_status)
{
    return WIFSIGNALED(wait_status) || (WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == break_status);
}

}

namespace host {

bool is_fix_word(int count, const char* const* values)
{
    return count >= 2 && strcmp(values[1], "--fix") == 0;
}

void run_fix(int count, char** values)
{
    signal(SIGPIPE, SIG_IGN);
    for (int signal_number : passed_signals)
        set_handler(signal_number, pass_signal_on);
    FixStatus status = FixStatus::all_normal;
    for (int next = first_name_index(count, values); next < count && signal_come == 0; ++next) {
        const char* name = values[next];
        const bool filtered = is_standard_input(name);
        if (filtered && !copy_standard_input(signal_has_come)) {
            if (signal_has_come())
                break;
            tell(name, "Could not locate");
            status = FixStatus::not_fixed;
            continue;
        }
        const int wait_status = fix_in_own_process(filtered ? standard_input_copy_path() : name, name);
        if (ended_by_break(wait_status))
            end_as(wait_status);
        const int fix_status = WEXITSTATUS(wait_status);
        if (fix_status != left_alone_status && fix_status != replaced_status)
            status = FixStatus::not_fixed;
        if (filtered) {
            // The result, or the input as it came where the fix stopped: a filter never loses it.
            if (!put_standard_input_copy_out(signal_has_come)) {
                if (!signal_has_come())
                    tell(name, "Could not write standard output");
                status = FixStatus::not_fixed;
            }
            remove_standard_input_copy();
        } else if (fix_status == replaced_status) {
            list_name(name);
        }
    }
    if (signal_come != 0)
        end_as(0);
    _exit(static_cast<int>(status));
}

}
