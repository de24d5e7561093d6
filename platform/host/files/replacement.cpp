// The host's replacement of a file, safe in a folder that others may write: no path is walked
// twice, no inode that someone else may hold is written, nothing that another user could have
// written gets set-ID bits, and nothing a run leaves behind makes a later run wait.
//
// Parts, in order: the replacement's state; the folder held (a name resolved at the open, the
// folder's descriptor from then on); the file read (opened, its turn, whether it is still what
// was read); the temporary name (a leftover removed, another run's moment at it waited for); the
// temporary file (made unnamed, or named where the file system refuses that; its status; its
// name given); the end (the folder made durable, the state forgotten, a stop's leftover). Then
// the steps in the order of a run.
#include "platform/host/files/replacement.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/fs.h>
#include <stdio.h>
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
constexpr gid_t unchanged_group = static_cast<gid_t>(-1);

// How often a name that changes while it is looked at and opened is looked at again.
constexpr int most_looks = 16;

// How often the run waits for a turn at its file that another run's result took over meanwhile:
// each time, another run has replaced the file.
constexpr int most_turns_taken_over = 4096;

// A descriptor only looked through is closed; a failure there is still reported.
dos::ErrorCode close_reporting(int fd)
{
    return host::close_failed(fd) ? other_error(errno) : 0;
}

// --- The replacement's state ---------------------------------------------------------------------

// The largest extended attribute that Linux keeps.
constexpr size_t most_acl_bytes = 64 * 1024;
constexpr char acl_attribute[] = "system.posix_acl_access";

struct Ownership {
    bool owner_kept;
    bool group_kept;
};

// An unnamed temporary file gets its name only right before the rename or at a stop; a named one
// is the fallback where the file system cannot make a file without a name.
enum class TemporaryKind : uint8_t { none, unnamed, named };

struct Replacement {
    bool active;
    int folder_fd;                 // the folder, looked up without being opened
    char given_name[PATH_MAX];     // the file read, named as the caller named it
    char read_last[NAME_MAX + 1];  // its last part in the folder (behind a link named to it)
    int read_fd;                   // while the file read is open; -1 without one
    bool read_known;
    struct stat read;           // the file read, as it was once this run's turn at it came
    struct stat after_reading;  // its status after the last read: what the result is given
    size_t acl_length;          // of its access ACL; 0: none, or a file system without ACLs
    int turn_fd;                // a second descriptor of the file read, with the turn's lock
    TemporaryKind kind;
    Ownership ownership;  // of the read file's, what the temporary file was given
    int temporary_fd;     // its lock says that a run holds it
    char temporary_last[NAME_MAX + 1];
    bool named;           // the temporary name holds the temporary file
    bool erase_deferred;  // the rename onto the file read may replace it
};

constexpr Replacement no_replacement = {
    .active = false,
    .folder_fd = -1,
    .given_name = {},
    .read_last = {},
    .read_fd = -1,
    .read_known = false,
    .read = {},
    .after_reading = {},
    .acl_length = 0,
    .turn_fd = -1,
    .kind = TemporaryKind::none,
    .ownership = {false, false},
    .temporary_fd = -1,
    .temporary_last = {},
    .named = false,
    .erase_deferred = false,
};

Replacement replacement = no_replacement;
uint8_t read_acl[most_acl_bytes];

dos::ErrorCode close_if_open(int fd, dos::ErrorCode code)
{
    const dos::ErrorCode closing = fd >= 0 ? close_reporting(fd) : 0;
    return code != 0 ? code : closing;
}

// An unnamed temporary file goes with its descriptor; a named one stays, for any run to remove.
dos::ErrorCode forget_replacement()
{
    dos::ErrorCode code = close_if_open(replacement.turn_fd, 0);
    code = close_if_open(replacement.temporary_fd, code);
    code = close_if_open(replacement.folder_fd, code);
    replacement = no_replacement;
    return code;
}

// --- The folder held -----------------------------------------------------------------------------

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

const char* last_part_of(const char* name)
{
    const char* slash = strrchr(name, '/');
    return slash == nullptr ? name : slash + 1;
}

// A name that is a link to a regular file is followed, at the open and once: the file behind it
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

// The real path of a name, looked up again for as long as a caught signal interrupts it.
char* real_path_of(const char* name, char* resolved)
{
    for (;;) {
        char* result = posix.realpath(name, resolved);
        if (result != nullptr || errno != EINTR)
            return result;
    }
}

// The folder of a named file, opened on its real path, resolved just before, and never through a
// link on its last part: from here on nothing depends on what the path leads to. Last receives
// the file's part in it, NAME_MAX + 1 bytes.
dos::ErrorCode open_folder_of(const char* name, int& folder_fd, char* last)
{
    bool linked = false;
    const dos::ErrorCode code = look_for_link(name, linked);
    if (code != 0)
        return code;
    char real_path[PATH_MAX];
    char folder_path[PATH_MAX];
    const char* own_last = split_name(name, folder_path, sizeof folder_path);
    if (linked) {
        if (real_path_of(name, real_path) == nullptr)
            return other_error(errno);
        own_last = split_name(real_path, folder_path, sizeof folder_path);
    } else {
        char directory[PATH_MAX];
        strcpy(directory, folder_path);
        if (real_path_of(directory, folder_path) == nullptr)
            return errno == ENOENT || errno == ENOTDIR ? dos::path_not_found : other_error(errno);
    }
    if (strlen(own_last) > NAME_MAX)
        return dos::path_not_found;
    folder_fd = retried(posix.open, folder_path, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, mode_t{0});
    if (folder_fd < 0)
        return errno == ENOENT || errno == ENOTDIR || errno == ELOOP ? dos::path_not_found : other_error(errno);
    strcpy(last, own_last);
    return 0;
}

// A new replacement for the named file, in its folder. Whatever the one before held is forgotten.
dos::ErrorCode begin_replacement(const char* name)
{
    (void)forget_replacement();  // what the one before held was only looked through
    if (strlen(name) >= sizeof replacement.given_name)
        return dos::path_not_found;
    int folder_fd = -1;
    const dos::ErrorCode code = open_folder_of(name, folder_fd, replacement.read_last);
    if (code != 0)
        return code;
    replacement.active = true;
    replacement.folder_fd = folder_fd;
    strcpy(replacement.given_name, name);
    return 0;
}

// The replacement that a name given to a later step belongs to: the file read, or one begun for a
// name no file was read for. Last is the name's part in the folder.
dos::ErrorCode replacement_for(const char* name, const char*& last)
{
    if (!replacement.active || strcmp(name, replacement.given_name) != 0) {
        const dos::ErrorCode code = begin_replacement(name);
        if (code != 0)
            return code;
    }
    last = replacement.read_last;
    return 0;
}

// --- The file read -------------------------------------------------------------------------------

// Looked at before it is opened (opening a FIFO or a device node has effects of its own) and
// looked at again when the name was given to another file in between, as a run on the same file
// does when it is done.
dos::ErrorCode open_regular(int folder_fd, const char* last, int& fd, struct stat& status)
{
    for (int look = 0; look < most_looks; ++look) {
        struct stat looked;
        if (retried(posix.fstatat, folder_fd, last, &looked, AT_SYMLINK_NOFOLLOW) != 0)
            return other_error(errno);
        if (!S_ISREG(looked.st_mode))
            return dos::access_denied;
        fd = host::files::open_for_reading(folder_fd, last);
        if (fd < 0) {
            if (errno == ENOENT)
                continue;
            return errno == ELOOP ? dos::access_denied : other_error(errno);
        }
        if (retried(posix.fstat, fd, &status) != 0)
            return close_after(fd, other_error(errno));
        if (S_ISREG(status.st_mode) && is_same_file(status, looked))
            return 0;  // O_NONBLOCK stays: a regular file's reads never wait in any case
        posix.close(fd);
    }
    return dos::access_denied;
}

// The file read is still what was read when its name holds the same inode with the same size and
// the same times of change: an editor's save and a write in place both show.
bool unchanged(const struct stat& now, const struct stat& then)
{
    return is_same_file(now, then) && now.st_size == then.st_size && now.st_mtim.tv_sec == then.st_mtim.tv_sec &&
           now.st_mtim.tv_nsec == then.st_mtim.tv_nsec && now.st_ctim.tv_sec == then.st_ctim.tv_sec &&
           now.st_ctim.tv_nsec == then.st_ctim.tv_nsec;
}

dos::ErrorCode check_unchanged()
{
    if (!replacement.read_known)
        return 0;
    struct stat now;
    if (retried(posix.fstatat, replacement.folder_fd, replacement.read_last, &now, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? dos::access_denied : other_error(errno);
    return unchanged(now, replacement.read) ? 0 : dos::access_denied;
}

// The lock of a run on the same file, which holds it until that run is done; the terminal is
// given back first, as that run may wait for it. A termination request ends the wait at once.
dos::ErrorCode wait_for_lock(int fd)
{
    if (retried(posix.flock, fd, LOCK_EX | LOCK_NB) == 0)
        return 0;
    if (errno != EWOULDBLOCK)
        return other_error(errno);
    host::give_screen_back(host::ScreenPause::wait_for_turn);
    while (posix.flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR)
            return other_error(errno);
        host::at_dos_call();
    }
    return 0;
}

// Runs on one file take turns: the one that waited reads what the one before left, from the
// descriptor it opened, which then stands for the file under the name.
dos::ErrorCode take_turn()
{
    if (replacement.read_fd < 0)
        return 0;
    for (int look = 0; look < most_turns_taken_over; ++look) {
        const int turn_fd = retried(posix.fcntl, replacement.read_fd, F_DUPFD_CLOEXEC, 0);
        if (turn_fd < 0)
            return other_error(errno);
        dos::ErrorCode code = wait_for_lock(turn_fd);
        struct stat held;
        struct stat named;
        if (code == 0 &&
            (retried(posix.fstat, replacement.read_fd, &held) != 0 ||
             retried(posix.fstatat, replacement.folder_fd, replacement.read_last, &named, AT_SYMLINK_NOFOLLOW) != 0))
            code = other_error(errno);
        if (code != 0)
            return close_after(turn_fd, code);
        if (is_same_file(held, named)) {
            replacement.turn_fd = turn_fd;
            replacement.read = held;
            replacement.after_reading = held;
            replacement.read_known = true;
            return 0;
        }
        posix.close(turn_fd);
        int fd = -1;
        code = open_regular(replacement.folder_fd, replacement.read_last, fd, held);
        if (code != 0)
            return code;
        if (retried(posix.dup3, fd, replacement.read_fd, O_CLOEXEC) < 0)
            return close_after(fd, other_error(errno));
        posix.close(fd);
    }
    return dos::access_denied;
}

// --- The temporary name --------------------------------------------------------------------------

// How long a run waits for another run that holds the temporary name (that run's rename follows
// at once), and how often it looks meanwhile.
constexpr int64_t longest_wait_nanoseconds = 2'000'000'000;
constexpr long look_interval_nanoseconds = 1'000'000;
constexpr int64_t nanoseconds_per_second = 1'000'000'000;

int64_t now_in_nanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * nanoseconds_per_second + now.tv_nsec;
}

// A run's moment at the name is short; one that lasts longer is refused as another's file is.
dos::ErrorCode wait_a_moment(int64_t since)
{
    if (now_in_nanoseconds() - since > longest_wait_nanoseconds)
        return dos::access_denied;
    const timespec interval = {0, look_interval_nanoseconds};
    nanosleep(&interval, nullptr);
    host::at_dos_call();
    return 0;
}

// What stands under the temporary name. A run holds its temporary file's lock from its making to
// its end, so a file there without it is a leftover, removed where the folder's rules allow it
// (DOS would empty and reuse it). A read-only file, anything but a regular file, a file with a
// second name (no run makes one) and the file read itself refuse, as a read-only file does on
// DOS. Held is true while a run holds the file.
dos::ErrorCode clear_name(const char* last, bool& held)
{
    held = false;
    struct stat seen;
    if (retried(posix.fstatat, replacement.folder_fd, last, &seen, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? 0 : other_error(errno);
    if (!S_ISREG(seen.st_mode) || is_read_only(seen.st_mode) || seen.st_nlink > 1 ||
        (replacement.read_known && is_same_file(seen, replacement.read)))
        return dos::access_denied;
    // A file this user may not read is one no run of this user's holds; the folder decides.
    const int fd = retried(posix.openat,
                           replacement.folder_fd,
                           last,
                           O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                           mode_t{0});
    if (fd < 0 && (errno != EACCES ||
                   retried(posix.faccessat, replacement.folder_fd, last, R_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0))
        return errno == ENOENT ? 0 : other_error(errno);
    if (fd >= 0) {
        struct stat opened;
        if (retried(posix.fstat, fd, &opened) != 0)
            return close_after(fd, other_error(errno));
        if (!is_same_file(opened, seen))
            return close_reporting(fd);
        // Removed while this run holds a lock on it: a run making a file under the name meanwhile
        // finds it taken and makes its own.
        if (retried(posix.flock, fd, LOCK_SH | LOCK_NB) != 0) {
            held = errno == EWOULDBLOCK;
            return held ? close_reporting(fd) : close_after(fd, other_error(errno));
        }
    }
    dos::ErrorCode code = 0;
    if (retried(posix.unlinkat, replacement.folder_fd, last, 0) != 0 && errno != ENOENT)
        code = errno == EACCES || errno == EPERM ? dos::access_denied : other_error(errno);
    if (fd < 0)
        return code;
    return code != 0 ? close_after(fd, code) : close_reporting(fd);
}

// Another run holds the name only for its rename, which is waited for; a file held longer refuses.
dos::ErrorCode clear_name_waiting(const char* last)
{
    const int64_t since = now_in_nanoseconds();
    for (;;) {
        bool held = false;
        dos::ErrorCode code = clear_name(last, held);
        if (code == 0 && held)
            code = wait_a_moment(since);
        if (code != 0 || !held)
            return code;
    }
}

// --- The temporary file --------------------------------------------------------------------------

// Where the file system cannot make a file without a name (EOPNOTSUPP; EISDIR and EINVAL from
// kernels and file systems that do not know the flag), the named form is made instead.
bool refuses_unnamed(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// The named form: made under the temporary name, never through a link or over a file that
// exists, and locked at once; a file that lost its name before its lock is made again.
dos::ErrorCode make_named(const char* last, int& fd)
{
    const int64_t since = now_in_nanoseconds();
    for (;;) {
        fd = retried(posix.openat,
                     replacement.folder_fd,
                     last,
                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                     private_mode);
        dos::ErrorCode code = 0;
        if (fd < 0) {
            if (errno != EEXIST)
                return other_error(errno);
            bool held = false;
            code = clear_name(last, held);
            if (code == 0 && held)
                code = wait_a_moment(since);
            if (code != 0)
                return code;
            continue;
        }
        struct stat made;
        struct stat named;
        if (retried(posix.flock, fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK)
                return close_after(fd, other_error(errno));
            posix.close(fd);  // another run took it for a leftover and removes it
            continue;
        }
        if (retried(posix.fstat, fd, &made) != 0)
            return close_after(fd, other_error(errno));
        if (retried(posix.fstatat, replacement.folder_fd, last, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            is_same_file(made, named))
            return 0;
        posix.close(fd);
    }
}

// The path through which the kernel links an open file without a name to a folder, for a user
// without the capability that AT_EMPTY_PATH needs.
void path_of_descriptor(int fd, char* path, size_t size)
{
    snprintf(path, size, "/proc/self/fd/%d", fd);
}

// Made in the held folder without a name: nobody can open it. Its lock is taken at once. Without
// /proc (a bare chroot, say) it could not get its name later, so the named form is made instead.
dos::ErrorCode make_unnamed(int& fd, bool& refused)
{
    refused = false;
    fd = retried(posix.openat, replacement.folder_fd, ".", O_TMPFILE | O_WRONLY | O_NOCTTY | O_CLOEXEC, private_mode);
    if (fd < 0) {
        refused = refuses_unnamed(errno);
        return refused ? 0 : other_error(errno);
    }
    char path[32];
    path_of_descriptor(fd, path, sizeof path);
    struct stat seen;
    if (retried(posix.fstatat, AT_FDCWD, path, &seen, 0) != 0) {
        refused = errno == ENOENT;
        return close_after(fd, refused ? 0 : other_error(errno));
    }
    if (retried(posix.flock, fd, LOCK_EX | LOCK_NB) != 0)
        return close_after(fd, other_error(errno));
    return 0;
}

// The read file's owner and group where allowed, which is no failure when it is not; where the
// owner cannot be given, a member of the group still keeps the group.
dos::ErrorCode give_owner(int fd, Ownership& ownership)
{
    ownership = Ownership{false, false};
    const struct stat& read = replacement.after_reading;
    if (retried(posix.fchown, fd, read.st_uid, read.st_gid) == 0) {
        ownership = Ownership{true, true};
        return 0;
    }
    if (errno != EPERM)
        return other_error(errno);
    if (retried(posix.fchown, fd, unchanged_owner, read.st_gid) == 0)
        ownership.group_kept = true;
    else if (errno != EPERM)
        return other_error(errno);
    return 0;
}

// Exactly the read file's access ACL, or none where it had none: a file made in a folder with a
// default ACL has one of its own.
dos::ErrorCode give_acl(int fd)
{
    if (replacement.acl_length > 0) {
        if (retried(
                posix.fsetxattr, fd, acl_attribute, static_cast<const void*>(read_acl), replacement.acl_length, 0) !=
                0 &&
            errno != EOPNOTSUPP)
            return other_error(errno);
        return 0;
    }
    if (retried(posix.fremovexattr, fd, acl_attribute) != 0 && errno != ENODATA && errno != EOPNOTSUPP)
        return other_error(errno);
    return 0;
}

// The read file's mode. Set-ID bits only when owner and group were both kept, and on a named
// file only when it stays this user's, as nobody else can have written it then. Where the group
// could not be kept, its bits grant no more than the others' bits.
mode_t mode_to_give(const Ownership& ownership)
{
    mode_t mode = static_cast<mode_t>(replacement.after_reading.st_mode & permission_bits);
    const bool written_by_others_never =
        replacement.kind == TemporaryKind::unnamed || replacement.after_reading.st_uid == geteuid();
    if (!ownership.owner_kept || !ownership.group_kept || !written_by_others_never)
        mode &= ~set_id_bits;
    if (!ownership.group_kept)
        mode &= static_cast<mode_t>(~S_IRWXG | ((mode & S_IRWXO) << 3));
    return mode;
}

// A read-only file's mode is not given: its erase fails, and the result left under the temporary
// name must stay removable by a later run. The named form gets a mode that grants nothing more
// before its new owner may open it, and its whole mode once it has its owner.
dos::ErrorCode give_status(int fd)
{
    if (!replacement.read_known)
        return 0;
    Ownership& ownership = replacement.ownership;
    const bool read_only = is_read_only(replacement.after_reading.st_mode);
    dos::ErrorCode code = give_acl(fd);
    if (code == 0 && replacement.kind == TemporaryKind::named) {
        if (!read_only && retried(posix.fchmod, fd, mode_to_give(Ownership{false, false})) != 0)
            code = other_error(errno);
        if (code == 0)
            code = give_owner(fd, ownership);
    }
    if (code == 0 && !read_only && retried(posix.fchmod, fd, mode_to_give(ownership)) != 0)
        code = other_error(errno);
    return code;
}

int link_unnamed(int fd, const char* last)
{
    char path[32];
    path_of_descriptor(fd, path, sizeof path);
    const int result = retried(posix.linkat, AT_FDCWD, path, replacement.folder_fd, last, AT_SYMLINK_FOLLOW);
    if (result == 0 || errno != ENOENT)
        return result;
    return retried(posix.linkat, fd, "", replacement.folder_fd, last, AT_EMPTY_PATH);
}

// The temporary file gets its name, failing on a name that exists as a creation over it would.
// Patience says whether to wait for a run that holds the name.
enum class Patience : uint8_t { wait, none };

dos::ErrorCode give_name(Patience patience)
{
    if (replacement.named)
        return 0;
    const char* last = replacement.temporary_last;
    const int64_t since = now_in_nanoseconds();
    for (;;) {
        if (link_unnamed(replacement.temporary_fd, last) == 0) {
            replacement.named = true;
            return 0;
        }
        if (errno != EEXIST)
            return other_error(errno);
        bool held = false;
        dos::ErrorCode code = clear_name(last, held);
        if (code == 0 && held)
            code = patience == Patience::wait ? wait_a_moment(since) : dos::access_denied;
        if (code != 0)
            return code;
    }
}

// A named temporary file still under its name, as this run's lock on it keeps it.
dos::ErrorCode check_named()
{
    struct stat own;
    struct stat named;
    if (retried(posix.fstat, replacement.temporary_fd, &own) != 0)
        return other_error(errno);
    if (retried(posix.fstatat, replacement.folder_fd, replacement.temporary_last, &named, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? dos::file_not_found : other_error(errno);
    return is_same_file(own, named) ? 0 : dos::access_denied;
}

// --- The end ---------------------------------------------------------------------------------

// What was renamed survives a crash only once the folder is on disk. A folder that may be written
// but not read cannot be opened for its sync: the file system's sync does it then.
dos::ErrorCode make_folder_durable()
{
    const int fd = retried(posix.openat, replacement.folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, mode_t{0});
    if (fd < 0) {
        const int error = errno;
        const bool unreadable = error == EACCES && replacement.temporary_fd >= 0 &&
                                retried(posix.faccessat, replacement.folder_fd, ".", R_OK, AT_EACCESS) != 0;
        if (!unreadable)
            return other_error(error);
        return retried(posix.syncfs, replacement.temporary_fd) != 0 ? writing_error(errno) : 0;
    }
    if (retried(posix.fsync, fd) != 0)
        return close_after(fd, writing_error(errno));
    return close_reporting(fd);
}

// A stop leaves the temporary file under its name, as DOS leaves it: this user's private file,
// which a later run may remove. The exit status is chosen by then, so nothing here can fail it.
void leave_temporary_file()
{
    if (!replacement.active || replacement.temporary_fd < 0)
        return;
    const int fd = replacement.temporary_fd;
    (void)retried(posix.fchown, fd, geteuid(), unchanged_group);
    (void)retried(posix.fchmod, fd, private_mode);
    (void)give_name(Patience::none);
}

}

namespace host::files {

dos::ErrorCode open_to_read(const char* name, int& fd)
{
    struct stat status;
    // A file read beside the one being replaced (a check compares a file with itself so) is
    // opened as that one is, and is not the replacement's.
    if (replacement.active && replacement.read_fd >= 0) {
        int folder_fd = -1;
        char last[NAME_MAX + 1];
        dos::ErrorCode code = open_folder_of(name, folder_fd, last);
        if (code != 0)
            return code;
        code = open_regular(folder_fd, last, fd, status);
        const dos::ErrorCode closing = close_reporting(folder_fd);
        if (code == 0 && closing != 0)
            return close_after(fd, closing);
        return code;
    }
    dos::ErrorCode code = begin_replacement(name);
    if (code == 0)
        code = open_regular(replacement.folder_fd, replacement.read_last, fd, status);
    if (code != 0)
        return code;
    replacement.read_fd = fd;
    replacement.read = status;
    replacement.after_reading = status;
    replacement.read_known = true;
    return 0;
}

dos::ErrorCode read_file_closing(int fd, bool read_from)
{
    if (!replacement.active || fd != replacement.read_fd)
        return 0;
    replacement.read_fd = -1;
    dos::ErrorCode code = 0;
    if (read_from) {
        const ssize_t length =
            retried(posix.fgetxattr, fd, acl_attribute, static_cast<void*>(read_acl), sizeof read_acl);
        if (length < 0 && errno != ENODATA && errno != EOPNOTSUPP)
            code = other_error(errno);
        replacement.acl_length = length < 0 ? 0 : static_cast<size_t>(length);
        if (code == 0 && retried(posix.fstat, fd, &replacement.after_reading) != 0)
            code = other_error(errno);
    }
    if (replacement.kind == TemporaryKind::none) {
        const dos::ErrorCode forgetting = forget_replacement();
        code = code != 0 ? code : forgetting;
    }
    return code;
}

dos::ErrorCode make_temporary_file(const char* name, int& fd)
{
    // A file made while no file is being read, or beside a temporary file made already, replaces
    // nothing: it is created or emptied under its name, as DOS does, and is not the replacement's.
    if (!replacement.active || replacement.read_fd < 0 || replacement.kind != TemporaryKind::none) {
        fd = retried(posix.openat,
                     AT_FDCWD,
                     name,
                     O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                     private_mode);
        return fd < 0 ? other_error(errno) : 0;
    }
    const char* last = last_part_of(name);
    if (strlen(last) >= sizeof replacement.temporary_last)
        return dos::path_not_found;
    strcpy(replacement.temporary_last, last);
    dos::ErrorCode code = take_turn();
    if (code == 0)
        code = clear_name_waiting(last);
    bool refused = false;
    if (code == 0)
        code = make_unnamed(fd, refused);
    if (code == 0 && refused)
        code = make_named(last, fd);
    if (code != 0)
        return code;
    replacement.kind = refused ? TemporaryKind::named : TemporaryKind::unnamed;
    replacement.named = refused;
    replacement.temporary_fd = fd;
    static bool leaves_at_stop = false;
    if (!leaves_at_stop) {
        host::at_terminate(leave_temporary_file);
        leaves_at_stop = true;
    }
    // Its blocks count against the owner's quota from the first, as the result's will; nobody
    // can open it meanwhile.
    code = refused ? 0 : give_owner(fd, replacement.ownership);
    if (code != 0)
        replacement.temporary_fd = -1;
    return code != 0 ? close_after(fd, code) : 0;
}

bool keeps_descriptor(int fd)
{
    return replacement.active && fd == replacement.temporary_fd;
}

dos::ErrorCode complete_temporary_file(int fd)
{
    return keeps_descriptor(fd) ? give_status(fd) : 0;
}

dos::ErrorCode defer_erase(const char* name)
{
    const char* last = nullptr;
    dos::ErrorCode code = replacement_for(name, last);
    if (code != 0)
        return code;
    struct stat status;
    if (retried(posix.fstatat, replacement.folder_fd, last, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return other_error(errno);
    if (S_ISDIR(status.st_mode) || is_read_only(status.st_mode))
        return dos::access_denied;
    if (retried(posix.faccessat, replacement.folder_fd, ".", W_OK | X_OK, AT_EACCESS) != 0)
        return other_error(errno);
    struct stat held;
    if (retried(posix.fstat, replacement.folder_fd, &held) != 0)
        return other_error(errno);
    // In a sticky folder only the owner of the file or of the folder may remove it.
    const uid_t user = geteuid();
    if ((held.st_mode & S_ISVTX) != 0 && user != 0 && status.st_uid != user && held.st_uid != user)
        return dos::access_denied;
    code = check_unchanged();
    if (code != 0)
        return code;
    if (!replacement.read_known) {
        replacement.read = status;
        replacement.read_known = true;
    }
    replacement.erase_deferred = true;
    return 0;
}

dos::ErrorCode rename_in_folder(const char* old_name, const char* new_name)
{
    char old_key[PATH_MAX];
    char new_key[PATH_MAX];
    const char* old_last = split_name(old_name, old_key, sizeof old_key);
    const char* new_last = split_name(new_name, new_key, sizeof new_key);
    // The host renames within one folder, the one it holds.
    if (strcmp(old_key, new_key) != 0)
        return dos::not_same_device;
    char given_key[PATH_MAX];
    if (replacement.active)
        split_name(replacement.given_name, given_key, sizeof given_key);
    if (!replacement.active || strcmp(old_key, given_key) != 0) {
        const dos::ErrorCode code = begin_replacement(old_name);
        if (code != 0)
            return code;
    }
    const bool replacing = replacement.erase_deferred && strcmp(new_name, replacement.given_name) == 0;
    if (replacing)
        new_last = replacement.read_last;
    const bool temporary = replacement.kind != TemporaryKind::none && strcmp(old_last, replacement.temporary_last) == 0;
    const unsigned flags = replacing ? 0U : static_cast<unsigned>(RENAME_NOREPLACE);
    // A file changed since its reading is not replaced by the result of what was read; the name
    // that must be free for a rename onto it is told apart by RENAME_NOREPLACE.
    dos::ErrorCode code = replacing ? check_unchanged() : 0;
    for (int look = 0; code == 0; ++look) {
        if (temporary)
            code = replacement.kind == TemporaryKind::unnamed ? give_name(Patience::wait) : check_named();
        if (code != 0)
            break;
        if (retried(posix.renameat2, replacement.folder_fd, old_last, replacement.folder_fd, new_last, flags) == 0)
            break;
        // Another run took the name for a leftover and removed it: it is given again.
        if (errno != ENOENT || !temporary || replacement.kind != TemporaryKind::unnamed || look >= most_looks)
            code = other_error(errno);
        else
            replacement.named = false;
    }
    if (code != 0)
        return code;
    replacement.named = false;
    code = make_folder_durable();
    const dos::ErrorCode forgetting = forget_replacement();
    return code != 0 ? code : forgetting;
}

}

namespace host {

bool holds_its_turn()
{
    return replacement.turn_fd >= 0;
}

}
