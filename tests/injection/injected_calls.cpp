// The call table of the host with every entry wrapped: each call is matched against the plan and
// passed on to the real call unless the plan says otherwise. The report is written with the real
// calls, never through the table, so it changes no count.
//
// Parts: the plan and the faults it names; what a call works on; the report; the wrappers; the
// installing of them.
#include "injection/injected_calls.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "platform/host/posix_calls.h"

namespace {

enum class FaultKind { error, shortened, signal, slowed };

struct NamedFault {
    const char* name;
    FaultKind kind;
    int value;  // the errno or the signal's number
};

const NamedFault named_faults[] = {
    {"EIO", FaultKind::error, EIO},
    {"ENOSPC", FaultKind::error, ENOSPC},
    {"EDQUOT", FaultKind::error, EDQUOT},
    {"EROFS", FaultKind::error, EROFS},
    {"EACCES", FaultKind::error, EACCES},
    {"EPERM", FaultKind::error, EPERM},
    {"ENOMEM", FaultKind::error, ENOMEM},
    {"EBADF", FaultKind::error, EBADF},
    {"ENOLCK", FaultKind::error, ENOLCK},
    {"EINVAL", FaultKind::error, EINVAL},
    {"ESPIPE", FaultKind::error, ESPIPE},
    {"EINTR", FaultKind::error, EINTR},
    {"EOPNOTSUPP", FaultKind::error, EOPNOTSUPP},
    {"EFBIG", FaultKind::error, EFBIG},
    {"ENOENT", FaultKind::error, ENOENT},
    {"short", FaultKind::shortened, 0},
    {"SIGINT", FaultKind::signal, SIGINT},
    {"SIGTERM", FaultKind::signal, SIGTERM},
    {"SIGHUP", FaultKind::signal, SIGHUP},
    // Stops the whole program just before the call, until a SIGCONT: a race made certain.
    {"SIGSTOP", FaultKind::signal, SIGSTOP},
    // Ends the program just before the call, as a kill from outside would.
    {"SIGKILL", FaultKind::signal, SIGKILL},
    // Every matching call from the turn on waits this many milliseconds first: a run made long,
    // however fast the machine, and otherwise the same.
    {"slow", FaultKind::slowed, 100},
};

struct Plan {
    bool counting = false;
    bool on_helper = false;
    std::string call;
    std::string target;  // empty: any
    long turn = 0;
    const NamedFault* fault = nullptr;
    long seen = 0;  // the calls that matched so far
    bool fired = false;
};

// Counting, and at most a few faults at once, each on calls of its own.
constexpr size_t most_plans = 4;
Plan plans[most_plans];
size_t plan_count;
bool counting;
pthread_t program_thread;
// Held while a call is matched, since the program's thread and its helpers share the counters, the
// fired flag and the report.
pthread_mutex_t plan_lock = PTHREAD_MUTEX_INITIALIZER;
std::string report_path;
bool running;
// A copy of the table made before the wrappers replace it; the wrappers reach the system through
// this copy.
host::PosixCalls real;

// Opens, appends and closes for each line, so what has been told is in the file even if the
// process ends right after. A report that cannot be opened loses the line without a word.
void tell(const std::string& line)
{
    const int fd = ::open(report_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const std::string text = line + "\n";
    (void)!::write(fd, text.data(), text.size());
    ::close(fd);
}

std::string last_part(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Uses lstat, so a link to a folder goes by its own name and not as "folder". A path that does not
// exist yet also goes by its last part.
std::string path_target(const char* path)
{
    struct stat status;
    if (::lstat(path, &status) == 0 && S_ISDIR(status.st_mode))
        return "folder";
    return last_part(path);
}

// A call relative to a folder's descriptor names a last part, or the folder itself as "."; a path
// through /proc to one of the program's descriptors is "proc".
std::string at_target(const char* path)
{
    if (strncmp(path, "/proc/self/fd/", strlen("/proc/self/fd/")) == 0)
        return "proc";
    return strcmp(path, ".") == 0 ? "folder" : last_part(path);
}

std::string fd_target(int fd)
{
    if (fd >= 0 && fd <= 2)
        return "standard";
    struct stat status;
    if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode))
        return "folder";
    char link[64];
    char path[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = ::readlink(link, path, sizeof path - 1);
    if (length < 0)
        return "unknown";
    path[length] = 0;
    // A file made without a name shows as "#INODE (deleted)": the program makes only its
    // temporary file so, and calls it by the name it gets.
    std::string shown = last_part(path);
    const std::string deleted = " (deleted)";
    if (shown.size() > deleted.size() && shown.compare(shown.size() - deleted.size(), deleted.size(), deleted) == 0)
        shown.erase(shown.size() - deleted.size());
    return shown.rfind('#', 0) == 0 ? "~ZELMOR~.TMP" : shown;
}

// The fault for this call, when the plan picks it; a signal is raised here and the call goes on.
// A helper thread's calls happen at moments of their own, so they are told and counted apart,
// reached only by a plan that names them so, and never given a signal (they take none).
const NamedFault* fault_for_locked(const char* call, const std::string& target, bool on_helper)
{
    const std::string phase = on_helper ? "helper " : running ? "run " : "start ";
    if (counting)
        tell(phase + call + " " + target);
    // Every plan counts the call, also one that another plan fails.
    const NamedFault* failing = nullptr;
    for (size_t i = 0; i < plan_count; ++i) {
        Plan& plan = plans[i];
        if (plan.fired || plan.on_helper != on_helper || (plan.call != "any" && plan.call != call) ||
            (!plan.target.empty() && plan.target != target))
            continue;
        if (plan.fault->kind == FaultKind::slowed) {
            if (++plan.seen >= plan.turn && failing == nullptr)
                failing = plan.fault;
            continue;
        }
        if (++plan.seen != plan.turn || (on_helper && plan.fault->kind == FaultKind::signal))
            continue;
        plan.fired = true;
        std::string fired_line = "fired ";
        fired_line.append(phase).append(call).append(" ").append(target).append(" ").append(plan.fault->name);
        tell(fired_line);
        if (plan.fault->kind == FaultKind::signal) {
            raise(plan.fault->value);
            continue;
        }
        if (plan.fault->kind == FaultKind::error)
            errno = plan.fault->value;
        failing = plan.fault;
    }
    return failing;
}

const NamedFault* fault_for(const char* call, const std::string& target)
{
    const bool on_helper = pthread_equal(pthread_self(), program_thread) == 0;
    pthread_mutex_lock(&plan_lock);
    const NamedFault* fault = fault_for_locked(call, target, on_helper);
    pthread_mutex_unlock(&plan_lock);
    if (fault == nullptr || fault->kind != FaultKind::slowed)
        return fault;
    const struct timespec wait = {0, fault->value * 1000000L};
    nanosleep(&wait, nullptr);
    return nullptr;
}

bool fails(const NamedFault* fault)
{
    return fault != nullptr && fault->kind == FaultKind::error;
}

// A count of 1 stays whole, because half of it would be 0 and a read of 0 bytes looks like the end
// of the file. A count of 9 becomes 4.
size_t shortened(const NamedFault* fault, size_t count)
{
    return fault != nullptr && fault->kind == FaultKind::shortened && count > 1 ? count / 2 : count;
}

int injected_open(const char* path, int flags, mode_t mode)
{
    // With O_DIRECTORY the target is known from the flags, without looking at the path.
    return fails(fault_for("open", (flags & O_DIRECTORY) != 0 ? "folder" : path_target(path)))
               ? -1
               : real.open(path, flags, mode);
}

int injected_openat(int folder, const char* path, int flags, mode_t mode)
{
    return fails(fault_for("openat", (flags & O_DIRECTORY) != 0 ? "folder" : at_target(path)))
               ? -1
               : real.openat(folder, path, flags, mode);
}

// Read and write are the two wrappers that act on a shortened fault. Planned for another call, it
// is reported as fired but the call runs unchanged.
ssize_t injected_read(int fd, void* buffer, size_t count)
{
    const NamedFault* fault = fault_for("read", fd_target(fd));
    return fails(fault) ? -1 : real.read(fd, buffer, shortened(fault, count));
}

ssize_t injected_write(int fd, const void* bytes, size_t count)
{
    const NamedFault* fault = fault_for("write", fd_target(fd));
    return fails(fault) ? -1 : real.write(fd, bytes, shortened(fault, count));
}

// The descriptor is gone after close whatever it says, as on Linux.
int injected_close(int fd)
{
    // The target is worked out before the real close, while the descriptor still leads to a name.
    const NamedFault* fault = fault_for("close", fd_target(fd));
    const int result = real.close(fd);
    if (!fails(fault))
        return result;
    // Set again because the real close has run since the fault was picked and may have changed
    // errno.
    errno = fault->value;
    return -1;
}

// A failure injected here takes the place of the real call, so nothing is synced. The wrappers
// below work the same way: on an injected error the system is not asked and nothing changes on
// disk.
int injected_fsync(int fd)
{
    return fails(fault_for("fsync", fd_target(fd))) ? -1 : real.fsync(fd);
}

int injected_fdatasync(int fd)
{
    return fails(fault_for("fdatasync", fd_target(fd))) ? -1 : real.fdatasync(fd);
}

int injected_sync_file_range(int fd, off_t offset, off_t count, unsigned flags)
{
    return fails(fault_for("sync_file_range", fd_target(fd))) ? -1 : real.sync_file_range(fd, offset, count, flags);
}

int injected_fadvise(int fd, off_t offset, off_t count, int advice)
{
    return fails(fault_for("fadvise", fd_target(fd))) ? -1 : real.fadvise(fd, offset, count, advice);
}

int injected_fcntl(int fd, int command, int argument)
{
    return fails(fault_for("fcntl", fd_target(fd))) ? -1 : real.fcntl(fd, command, argument);
}

int injected_flock(int fd, int operation)
{
    return fails(fault_for("flock", fd_target(fd))) ? -1 : real.flock(fd, operation);
}

int injected_fstatat(int folder, const char* path, struct stat* status, int flags)
{
    return fails(fault_for("fstatat", at_target(path))) ? -1 : real.fstatat(folder, path, status, flags);
}

int injected_fstat(int fd, struct stat* status)
{
    return fails(fault_for("fstat", fd_target(fd))) ? -1 : real.fstat(fd, status);
}

int injected_faccessat(int folder, const char* path, int mode, int flags)
{
    return fails(fault_for("faccessat", at_target(path))) ? -1 : real.faccessat(folder, path, mode, flags);
}

// Matched by the old name alone; a plan that names the new one does not pick this call.
int injected_renameat2(int old_folder, const char* old_name, int new_folder, const char* new_name, unsigned flags)
{
    return fails(fault_for("renameat2", at_target(old_name)))
               ? -1
               : real.renameat2(old_folder, old_name, new_folder, new_name, flags);
}

int injected_unlinkat(int folder, const char* path, int flags)
{
    return fails(fault_for("unlinkat", at_target(path))) ? -1 : real.unlinkat(folder, path, flags);
}

int injected_fchown(int fd, uid_t owner, gid_t group)
{
    return fails(fault_for("fchown", fd_target(fd))) ? -1 : real.fchown(fd, owner, group);
}

int injected_fchmod(int fd, mode_t mode)
{
    return fails(fault_for("fchmod", fd_target(fd))) ? -1 : real.fchmod(fd, mode);
}

ssize_t injected_fgetxattr(int fd, const char* name, void* value, size_t size)
{
    return fails(fault_for("fgetxattr", fd_target(fd))) ? -1 : real.fgetxattr(fd, name, value, size);
}

int injected_fsetxattr(int fd, const char* name, const void* value, size_t size, int flags)
{
    return fails(fault_for("fsetxattr", fd_target(fd))) ? -1 : real.fsetxattr(fd, name, value, size, flags);
}

int injected_fremovexattr(int fd, const char* name)
{
    return fails(fault_for("fremovexattr", fd_target(fd))) ? -1 : real.fremovexattr(fd, name);
}

char* injected_realpath(const char* path, char* resolved)
{
    return fails(fault_for("realpath", path_target(path))) ? nullptr : real.realpath(path, resolved);
}

int injected_linkat(int old_folder, const char* old_name, int new_folder, const char* new_name, int flags)
{
    return fails(fault_for("linkat", at_target(new_name)))
               ? -1
               : real.linkat(old_folder, old_name, new_folder, new_name, flags);
}

int injected_dup3(int fd, int new_fd, int flags)
{
    return fails(fault_for("dup3", fd_target(fd))) ? -1 : real.dup3(fd, new_fd, flags);
}

int injected_syncfs(int fd)
{
    return fails(fault_for("syncfs", fd_target(fd))) ? -1 : real.syncfs(fd);
}

bool read_one_plan(const std::string& text)
{
    if (text == "count") {
        counting = true;
        return true;
    }
    if (plan_count == most_plans)
        return false;
    Plan& plan = plans[plan_count++];
    const size_t first = text.find(':');
    const size_t second = text.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos)
        return false;
    const std::string named = text.substr(0, first);
    const std::string picked = injection::table_name(named);
    plan.on_helper = picked != named;
    const size_t at = picked.find('@');
    plan.call = picked.substr(0, at);
    plan.target = at == std::string::npos ? "" : picked.substr(at + 1);
    plan.turn = strtol(text.c_str() + first + 1, nullptr, 10);
    const std::string fault = text.substr(second + 1);
    for (const NamedFault& known : named_faults) {
        if (fault == known.name)
            plan.fault = &known;
    }
    return plan.fault != nullptr && plan.turn > 0;
}

bool read_plan(const std::string& text)
{
    size_t start = 0;
    for (;;) {
        const size_t plus = text.find('+', start);
        if (!read_one_plan(text.substr(start, plus == std::string::npos ? std::string::npos : plus - start)))
            return false;
        if (plus == std::string::npos)
            return true;
        start = plus + 1;
    }
}
}

namespace injection {

bool install(const char* plan_text, const char* report)
{
    report_path = report;
    program_thread = pthread_self();
    if (!read_plan(plan_text))
        return false;
    real = host::posix;
    host::posix = host::PosixCalls{
        .open = injected_open,
        .openat = injected_openat,
        .read = injected_read,
        .write = injected_write,
        .close = injected_close,
        .fsync = injected_fsync,
        .fdatasync = injected_fdatasync,
        .sync_file_range = injected_sync_file_range,
        .fadvise = injected_fadvise,
        .fcntl = injected_fcntl,
        .flock = injected_flock,
        .fstatat = injected_fstatat,
        .fstat = injected_fstat,
        .faccessat = injected_faccessat,
        .renameat2 = injected_renameat2,
        .unlinkat = injected_unlinkat,
        .fchown = injected_fchown,
        .fchmod = injected_fchmod,
        .fgetxattr = injected_fgetxattr,
        .fsetxattr = injected_fsetxattr,
        .fremovexattr = injected_fremovexattr,
        .realpath = injected_realpath,
        .linkat = injected_linkat,
        .dup3 = injected_dup3,
        .syncfs = injected_syncfs,
    };
    return true;
}

// Changes the word in the report from "start" to "run" for the program's thread. The turns go on
// counting across it, so a plan's turn includes matching calls made before this point.
void enter_run()
{
    running = true;
}

}
