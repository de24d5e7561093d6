// The host's replacement of a file, safe in a folder that others may write: no path is walked
// twice, no inode that someone else may hold is written, and no bit is kept that the file's new
// state does not allow.
//
// Parts, in order: the folder held (a name resolved at its first use, the folder's descriptor from
// then on, the name an erase was deferred for); the file read and its status; owner and group;
// the temporary file (a leftover removed, the wait for another run, the turn) and the turn given
// up; a name that must still hold what it held. Then the protocol's steps in the order of a run:
// the file opened to read, its status noted and given, the temporary file made, the erase
// deferred, the rename with the folder's sync.
#include "platform/host/files/replacement.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/fs.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "platform/host/files/access_times.h"
#include "platform/host/files/file_checks.h"
#include "platform/host/files/file_errors.h"
#include "platform/host/host_signals.h"
#include "platform/host/posix_calls.h"
#include "platform/host/process.h"
#include "platform/host/terminal/terminal_display.h"

namespace {

using host::posix;
using host::retried;
using host::files::close_after;
using host::files::is_read_only;
using host::files::is_same_file;
using host::files::other_error;
using host::files::writing_error;

constexpr mode_t permission_bits = 07777;
constexpr mode_t private_mode = S_IRUSR | S_IWUSR;
constexpr mode_t set_id_bits = S_ISUID | S_ISGID;
constexpr uid_t unchanged_owner = static_cast<uid_t>(-1);

// A descriptor only looked through is closed; a failure there is still reported.
dos::ErrorCode closed(int fd)
{
    return host::close_failed(fd) ? other_error(errno) : 0;
}

// --- The folder held -----------------------------------------------------------------------------

struct Folder {
    int fd;                          // -1 while none is held
    bool readable;                   // opened for reading, as its sync needs
    char key[PATH_MAX];              // the directory part of the names it was given for, as given
    char linked_name[PATH_MAX];      // a name given that is a link, followed once; else empty
    char linked_last[NAME_MAX + 1];  // the last part of the file behind that link
};

Folder folder = {-1, false, {}, {}, {}};

// The directory part of a name ("." when it has none, "/" for the root); returns its last part.
const char* split_name(const char* name, char* directory, size_t size)
{
    const char* slash = strrchr(name, '/');
    const char* start = slash == nullptr ? "." : name;
    size_t length = slash == nullptr ? 1 : slash == name ? 1 : static_cast<size_t>(slash - name);
    if (length >= size)
        length = size - 1;
    memcpy(directory, start, length);
    directory[length] = 0;
    return slash == nullptr ? name : slash + 1;
}

// A name that is a link to a regular file is followed, at the start and once: the file behind it
// is replaced in its own folder, and the link stays a link. A missing name is found missing later.
dos::ErrorCode look_for_link(const char* name, bool& linked)
{
    linked = false;
    struct stat status;
    if (retried(posix.fstatat, AT_FDCWD, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT || errno == ENOTDIR ? 0 : other_error(errno);
    if (!S_ISLNK(status.st_mode))
        return 0;
    if (retried(posix.fstatat, AT_FDCWD, name, &status, 0) != 0)
        return errno == ENOENT || errno == ENOTDIR || errno == ELOOP ? 0 : other_error(errno);
    linked = S_ISREG(status.st_mode);
    return 0;
}

struct Mark {
    bool made;
    struct stat file;
    char last[NAME_MAX + 1];
};

Mark mark;  // the name an erase was deferred for

// The real path of a name, looked up again for as long as a caught signal interrupts it.
char* real_path_of(const char* name, char* resolved)
{
    for (;;) {
        char* result = posix.realpath(name, resolved);
        if (result != nullptr || errno != EINTR)
            return result;
    }
}

void give_turn_up_at_end();
dos::ErrorCode give_turn_up();

void release_folder()
{
    (void)give_turn_up();
    if (folder.fd >= 0)
        posix.close(folder.fd);  // it was only held: its close loses nothing
    folder.fd = -1;
    mark.made = false;
}

// The folder is opened on its real path, resolved just before, and never through a link on its
// last part: from here on nothing depends on what its path leads to.
dos::ErrorCode open_folder(const char* name, const char* key)
{
    bool linked = false;
    dos::ErrorCode code = look_for_link(name, linked);
    if (code != 0)
        return code;
    char real_path[PATH_MAX];
    char folder_path[PATH_MAX];
    if (linked) {
        if (real_path_of(name, real_path) == nullptr)
            return other_error(errno);
        const char* last = split_name(real_path, folder_path, sizeof folder_path);
        if (strlen(last) >= sizeof folder.linked_last || strlen(name) >= sizeof folder.linked_name)
            return dos::path_not_found;
        strcpy(folder.linked_last, last);
        strcpy(folder.linked_name, name);
    } else {
        if (real_path_of(key, folder_path) == nullptr)
            return errno == ENOENT || errno == ENOTDIR ? dos::path_not_found : other_error(errno);
        folder.linked_name[0] = 0;
    }
    const int fd = retried(posix.open, folder_path, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, mode_t{0});
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR || errno == ELOOP ? dos::path_not_found : other_error(errno);
    folder.fd = fd;
    folder.readable = false;
    strcpy(folder.key, key);
    return 0;
}

// The folder of a name, held from the first name given in it; last is its part in the folder.
// Names with another directory part hold their own folder instead, one at a time.
dos::ErrorCode hold_folder_of(const char* name, const char*& last)
{
    char key[PATH_MAX];
    const char* own_last = split_name(name, key, sizeof key);
    if (folder.fd < 0 || strcmp(key, folder.key) != 0) {
        release_folder();
        const dos::ErrorCode code = open_folder(name, key);
        if (code != 0)
            return code;
    }
    last = strcmp(name, folder.linked_name) == 0 ? folder.linked_last : own_last;
    return 0;
}

// The folder is looked up without being readable; its sync needs it open for reading, which is
// asked for once a file is to be made there, as DOS asks for the right to write it.
dos::ErrorCode make_folder_readable()
{
    if (folder.readable)
        return 0;
    const int fd = retried(posix.openat, folder.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, mode_t{0});
    if (fd < 0)
        return other_error(errno);
    const int looked_up = folder.fd;
    folder.fd = fd;
    folder.readable = true;
    return closed(looked_up);
}

// --- The file read and its status ---------------------------------------------------------------

// The largest extended attribute that Linux keeps.
constexpr size_t most_acl_bytes = 64 * 1024;
constexpr char acl_attribute[] = "system.posix_acl_access";

struct ReadStatus {
    bool known;
    struct stat file;  // which file it is
    uid_t owner;
    gid_t group;
    mode_t mode;
    size_t acl_length;  // 0: none, or a file system without ACLs
};

ReadStatus read_status;
uint8_t read_acl[most_acl_bytes];

void note_status(const struct stat& status)
{
    read_status.known = true;
    read_status.file = status;
    read_status.owner = status.st_uid;
    read_status.group = status.st_gid;
    read_status.mode = static_cast<mode_t>(status.st_mode & permission_bits);
}

// --- Owner and group -----------------------------------------------------------------------------

// The read file's owner and group where allowed, which is no failure when it is not; where the
// owner cannot be given, a member of the group still keeps the group.
dos::ErrorCode give_owner(int fd, bool& both_kept)
{
    both_kept = retried(posix.fchown, fd, read_status.owner, read_status.group) == 0;
    if (both_kept)
        return 0;
    if (errno != EPERM)
        return other_error(errno);
    if (retried(posix.fchown, fd, unchanged_owner, read_status.group) != 0 && errno != EPERM)
        return other_error(errno);
    return 0;
}

// --- The temporary file --------------------------------------------------------------------------

struct Turn {
    int fd;  // a second descriptor of the temporary file, its lock on it; -1 when none is held
    struct stat file;
    char last[NAME_MAX + 1];
    bool ends_with_process;
};

Turn turn = {-1, {}, {}, false};

// A leftover may be replaced when this user could have made it: a regular file with no second
// name, this user's own or the read file's owner's (whom a run gives its temporary file).
bool may_replace(const struct stat& status)
{
    const bool owned = status.st_uid == geteuid() || (read_status.known && status.st_uid == read_status.owner);
    return S_ISREG(status.st_mode) && status.st_nlink <= 1 && owned;
}

// What stands under the temporary name: gone again, a leftover (removed now), another run's file
// (busy: its lock is held, or its mode is still 0 while it is being made), or a file this user may
// not look into (unknown: another user's run may be making it).
enum class Found : uint8_t { gone, removed, busy, unknown };

// Anything else there refuses, as a read-only file or another's does on DOS: a file that is not
// regular or has a second name, the file being read itself (a link named on the command line may
// lead the temporary name to it), and a file nobody makes that this user may not replace.
dos::ErrorCode clear_name(const char* last, Found& found, struct stat& seen)
{
    found = Found::gone;
    if (retried(posix.fstatat, folder.fd, last, &seen, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? 0 : other_error(errno);
    if (!S_ISREG(seen.st_mode) || seen.st_nlink > 1 || (read_status.known && is_same_file(seen, read_status.file)))
        return dos::access_denied;
    found = Found::busy;
    if ((seen.st_mode & permission_bits) == 0)
        return 0;
    const int fd =
        retried(posix.openat, folder.fd, last, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode_t{0});
    if (fd < 0) {
        // Another user's file may be one that user's run is making; this user's own must open.
        const bool unknown = errno == EACCES && !may_replace(seen);
        found = unknown ? Found::unknown : Found::gone;
        return errno == ENOENT || unknown ? 0 : other_error(errno);
    }
    struct stat opened;
    if (retried(posix.fstat, fd, &opened) != 0)
        return close_after(fd, other_error(errno));
    if (!is_same_file(opened, seen)) {
        found = Found::gone;
        return closed(fd);
    }
    if (retried(posix.flock, fd, LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? closed(fd) : close_after(fd, other_error(errno));
    if (!may_replace(seen) || is_read_only(seen.st_mode))
        return close_after(fd, dos::access_denied);
    // Nobody's turn is on it. It is removed while this run holds its lock, so that no other run
    // takes it for a leftover meanwhile; a file that took its name since is left alone.
    struct stat again;
    found = Found::removed;
    if (retried(posix.fstatat, folder.fd, last, &again, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? closed(fd) : close_after(fd, other_error(errno));
    if (is_same_file(again, seen) && retried(posix.unlinkat, folder.fd, last, 0) != 0)
        return close_after(fd, other_error(errno));
    return closed(fd);
}

// How long a run waits for another run's temporary file that shows no progress, and how often it
// looks. A file that grows, or a new one under the name, starts the wait again.
constexpr int64_t patience_nanoseconds = 5'000'000'000;
constexpr long look_interval_nanoseconds = 10'000'000;
constexpr int64_t nanoseconds_per_second = 1'000'000'000;

struct Waiting {
    bool started;
    struct stat seen;
    int64_t since;
};

// A run's file that stops growing ends the wait as DOS ends a sharing violation; a file this user
// may not look into, once it shows no progress either, is refused as another's file is.
dos::ErrorCode patience_end(Found found)
{
    return found == Found::unknown ? dos::access_denied : dos::sharing_violation;
}

int64_t now_in_nanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * nanoseconds_per_second + now.tv_nsec;
}

bool shows_progress(const struct stat& before, const struct stat& now)
{
    return !is_same_file(before, now) || before.st_size != now.st_size;
}

// A run that holds its turn may wait for the terminal to show its last screen: this one gives the
// terminal back before it waits. A termination request ends the wait at once.
dos::ErrorCode wait_a_moment(Waiting& waiting, const struct stat& seen, Found found)
{
    const int64_t now = now_in_nanoseconds();
    if (!waiting.started) {
        host::give_screen_back(host::ScreenPause::wait_for_turn);
        waiting.started = true;
        waiting.seen = seen;
        waiting.since = now;
    } else if (shows_progress(waiting.seen, seen)) {
        waiting.seen = seen;
        waiting.since = now;
    } else if (now - waiting.since > patience_nanoseconds) {
        return patience_end(found);
    }
    const timespec interval = {0, look_interval_nanoseconds};
    nanosleep(&interval, nullptr);
    host::at_dos_call();
    return 0;
}

// The turn is taken on the new file before anything else, while its mode is still 0 (a run that
// finds it then takes it for one being made); the file made is removed again if that fails.
dos::ErrorCode take_turn(int fd, const char* last)
{
    dos::ErrorCode code = 0;
    int second = -1;
    if (retried(posix.flock, fd, LOCK_EX | LOCK_NB) != 0 ||
        (second = retried(posix.fcntl, fd, F_DUPFD_CLOEXEC, 0)) < 0 || retried(posix.fchmod, fd, private_mode) != 0 ||
        retried(posix.fstat, fd, &turn.file) != 0)
        code = other_error(errno);
    if (code != 0) {
        (void)retried(posix.unlinkat, folder.fd, last, 0);
        if (second >= 0)
            posix.close(second);
        return close_after(fd, code);
    }
    turn.fd = second;
    strcpy(turn.last, last);
    if (!turn.ends_with_process) {
        host::at_terminate(give_turn_up_at_end);
        turn.ends_with_process = true;
    }
    return 0;
}

// --- The turn given up ---------------------------------------------------------------------------

// The lock belongs to the temporary file's open description, which an early stop leaves open: it
// is undone by name rather than left to the last close.
dos::ErrorCode give_turn_up()
{
    const int fd = turn.fd;
    turn.fd = -1;
    if (fd < 0)
        return 0;
    if (retried(posix.flock, fd, LOCK_UN) != 0)
        return close_after(fd, other_error(errno));
    return closed(fd);
}

// A run that stops early gives its turn up before it waits for the terminal at its end; the exit
// status is chosen by then, so the result of that close cannot matter.
void give_turn_up_at_end()
{
    (void)give_turn_up();
}

// --- A name that must still hold what it held ---------------------------------------------------

dos::ErrorCode still_holds(const char* last, const struct stat& file)
{
    struct stat status;
    if (retried(posix.fstatat, folder.fd, last, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return other_error(errno);
    return is_same_file(status, file) ? 0 : dos::access_denied;
}

}

namespace host::files {

dos::ErrorCode open_to_read(const char* name, int& fd)
{
    const char* last = nullptr;
    const dos::ErrorCode code = hold_folder_of(name, last);
    if (code != 0)
        return code;
    // Looked at before it is opened: opening a FIFO or a device node has effects of its own.
    struct stat looked;
    if (retried(posix.fstatat, folder.fd, last, &looked, AT_SYMLINK_NOFOLLOW) != 0)
        return other_error(errno);
    if (!S_ISREG(looked.st_mode))
        return dos::access_denied;
    fd = host::files::open_for_reading(folder.fd, last);
    if (fd < 0)
        return errno == ELOOP ? dos::access_denied : other_error(errno);
    struct stat status;
    if (retried(posix.fstat, fd, &status) != 0)
        return close_after(fd, other_error(errno));
    if (!S_ISREG(status.st_mode) || !is_same_file(status, looked))
        return close_after(fd, dos::access_denied);
    // O_NONBLOCK stays: a regular file's reads never wait in any case.
    note_status(status);
    read_status.acl_length = 0;
    return 0;
}

dos::ErrorCode note_read_file_status(int fd)
{
    struct stat status;
    if (retried(posix.fstat, fd, &status) != 0)
        return other_error(errno);
    note_status(status);
    const ssize_t length = retried(posix.fgetxattr, fd, acl_attribute, static_cast<void*>(read_acl), sizeof read_acl);
    if (length < 0 && errno != ENODATA && errno != EOPNOTSUPP)
        return other_error(errno);
    read_status.acl_length = length < 0 ? 0 : static_cast<size_t>(length);
    return 0;
}

dos::ErrorCode give_read_file_status(int fd)
{
    if (!read_status.known)
        return 0;
    bool both_kept = false;
    const dos::ErrorCode code = give_owner(fd, both_kept);
    if (code != 0)
        return code;
    // A read-only file's mode is not taken: its erase fails, and the result left under the
    // temporary name must stay reusable.
    if (is_read_only(read_status.mode))
        return 0;
    const mode_t mode = both_kept ? read_status.mode : static_cast<mode_t>(read_status.mode & ~set_id_bits);
    if (retried(posix.fchmod, fd, mode) != 0)
        return other_error(errno);
    if (read_status.acl_length > 0 &&
        retried(posix.fsetxattr, fd, acl_attribute, static_cast<const void*>(read_acl), read_status.acl_length, 0) !=
            0 &&
        errno != EOPNOTSUPP)
        return other_error(errno);
    return 0;
}

dos::ErrorCode make_temporary_file(const char* name, int& fd)
{
    const char* last = nullptr;
    dos::ErrorCode code = hold_folder_of(name, last);
    if (code == 0)
        code = make_folder_readable();
    // A run has one turn: one it held already belongs to a file it is done with.
    if (code == 0)
        code = give_turn_up();
    if (code != 0)
        return code;
    Waiting waiting{};
    for (;;) {
        // Made with mode 0, never through a link and never over a file that exists: no one else
        // can hold this inode.
        fd = retried(
            posix.openat, folder.fd, last, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode_t{0});
        if (fd >= 0)
            break;
        if (errno != EEXIST)
            return other_error(errno);
        Found found = Found::gone;
        struct stat seen;
        code = clear_name(last, found, seen);
        if (code == 0 && (found == Found::busy || found == Found::unknown))
            code = wait_a_moment(waiting, seen, found);
        if (code != 0)
            return code;
    }
    code = take_turn(fd, last);
    if (code != 0)
        return code;
    // Its blocks count against the owner's quota from the first, as the result's will.
    bool both_kept = false;
    code = read_status.known ? give_owner(fd, both_kept) : 0;
    return code != 0 ? close_after(fd, code) : 0;
}

dos::ErrorCode defer_erase(const char* name)
{
    const char* last = nullptr;
    const dos::ErrorCode code = hold_folder_of(name, last);
    if (code != 0)
        return code;
    struct stat status;
    if (retried(posix.fstatat, folder.fd, last, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return other_error(errno);
    if (S_ISDIR(status.st_mode) || is_read_only(status.st_mode))
        return dos::access_denied;
    if (retried(posix.faccessat, folder.fd, ".", W_OK | X_OK, AT_EACCESS) != 0)
        return other_error(errno);
    struct stat held;
    if (retried(posix.fstat, folder.fd, &held) != 0)
        return other_error(errno);
    // In a sticky folder only the owner of the file or of the folder may remove it.
    const uid_t user = geteuid();
    if ((held.st_mode & S_ISVTX) != 0 && user != 0 && status.st_uid != user && held.st_uid != user)
        return dos::access_denied;
    mark.made = true;
    mark.file = status;
    strcpy(mark.last, last);
    return 0;
}

dos::ErrorCode rename_in_folder(const char* old_name, const char* new_name)
{
    char old_key[PATH_MAX];
    char new_key[PATH_MAX];
    split_name(old_name, old_key, sizeof old_key);
    split_name(new_name, new_key, sizeof new_key);
    // The host renames within one folder, the one it holds.
    if (strcmp(old_key, new_key) != 0)
        return dos::not_same_device;
    const char* old_last = nullptr;
    const char* new_last = nullptr;
    dos::ErrorCode code = hold_folder_of(old_name, old_last);
    if (code == 0)
        code = hold_folder_of(new_name, new_last);
    if (code != 0)
        return code;
    // Each name must still hold what this run made or looked at: a file put in its place since is
    // neither carried over the file nor replaced.
    const bool replacing = mark.made && strcmp(new_last, mark.last) == 0;
    if (turn.fd >= 0 && strcmp(old_last, turn.last) == 0)
        code = still_holds(old_last, turn.file);
    if (code == 0 && replacing)
        code = still_holds(new_last, mark.file);
    if (code != 0)
        return code;
    const unsigned flags = replacing ? 0U : static_cast<unsigned>(RENAME_NOREPLACE);
    if (retried(posix.renameat2, folder.fd, old_last, folder.fd, new_last, flags) != 0)
        return other_error(errno);
    if (replacing)
        mark.made = false;
    // What was renamed survives a crash only once the folder itself is on disk.
    code = make_folder_readable();
    if (code != 0)
        return code;
    if (retried(posix.fsync, folder.fd) != 0)
        return writing_error(errno);
    return give_turn_up();
}

}

namespace host {

bool holds_its_turn()
{
    return turn.fd >= 0;
}

}
