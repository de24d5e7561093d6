/*
 * Runs the binary in a child process, with its streams in files and a user's ids taken on, and
 * lets a test look at it while it stands stopped. The constructor starts the child, paused() waits
 * for it to stop or end, and finish() continues it if need be and gathers the result. The wait
 * status kept in ended_ links the last two: once paused() has reaped the child, finish() must not
 * signal or wait for that pid again.
 */
#include "support/paused_run.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/child_process.h"
#include "support/scratch_folder.h"

namespace {

constexpr unsigned hang_limit_seconds = 30;

}

void become(const User& user)
{
    if (getuid() == user.uid && geteuid() == user.uid)
        return;
    // Groups go first and the user id last, since giving up root takes away the right to change
    // the others.
    if (setgroups(user.groups.size(), user.groups.data()) != 0 || setresgid(user.gid, user.gid, user.gid) != 0 ||
        setresuid(user.uid, user.uid, user.uid) != 0)
        _exit(126);
}

PausedRun::PausedRun(const User& user, const std::string& plan, const std::string& word, const std::string& folder,
                     const std::string& outputs)
    : outputs_(outputs)
{
    pid_ = start_child([&] {
        const int input = open("/dev/null", O_RDONLY);
        // Opened before the ids change, so the user needs no right to create these two files.
        const int output = open((outputs + "/stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        const int error = open((outputs + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (input < 0 || output < 0 || error < 0 || dup2(input, 0) < 0 || dup2(output, 1) < 0 || dup2(error, 2) < 0)
            _exit(126);
        become(user);
        // A pending alarm survives execl, so the limit holds for the program itself.
        alarm(hang_limit_seconds);
        if (chdir(folder.c_str()) != 0)
            _exit(126);
        const std::string report = outputs + "/report";
        execl(ZELMOR_INJECTION_BINARY,
              ZELMOR_INJECTION_BINARY,
              plan.c_str(),
              report.c_str(),
              word.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    });
}

bool PausedRun::paused()
{
    int status = 0;
    // WUNTRACED makes waitpid return for a stopped child as well as for an ended one.
    if (waitpid(pid_, &status, WUNTRACED) != pid_ || !WIFSTOPPED(status)) {
        ended_ = status;
        return false;
    }
    return true;
}

RunResult PausedRun::finish()
{
    RunResult result;
    int status = ended_;
    if (status < 0) {
        kill(pid_, SIGCONT);
        waitpid(pid_, &status, 0);
    }
    // A run ended by a signal has no exit code and gives -1.
    result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.standard_output = read_file(outputs_ + "/stdout");
    result.standard_error = read_file(outputs_ + "/stderr");
    return result;
}
