// A folder that others may write, tried as a hostile second user would: each attack is made
// certain by pausing the run (SIGSTOP from the injected call table) just before the call where it
// must land, and each must be held off. Root only: the second and third users and the group are
// ids made up for the test, with no account.
//
// Parts: the users and running as one; the attacks, one test each.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "support/access_acl.h"
#include "support/child_process.h"
#include "support/paused_run.h"
#include "support/run_program.h"
#include "support/scratch_folder.h"
#include "support/stop_report_text.h"

namespace {

// --- The users -----------------------------------------------------------------------------------

// The first id from here on that no account and no group has.
uid_t free_id(uid_t from)
{
    while (getpwuid(from) != nullptr || getgrgid(from) != nullptr)
        ++from;
    return from;
}

// Runs the body as the user in a child process; its exit status (0 when the body returns).
int as_user(const User& user, const std::function<void()>& body)
{
    const pid_t child = start_child([&] {
        become(user);
        body();
        _exit(0);
    });
    return wait_for_child(child).exit_status;
}

void must(bool done)
{
    if (!done)
        _exit(1);
}

// --- The attacks ---------------------------------------------------------------------------------

const std::string long_line(70, 'x');
const std::string private_text = "private " + long_line + "\r\nsecret = 42   \r\n";
const std::string private_result = "secret = 42\r\n";
const std::string temporary = "~ZELMOR~.TMP";

class SharedFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!running_as_root())
            GTEST_SKIP() << "the shared-folder tests run other users' processes, which needs root";
        const uid_t first = free_id(61000);
        const uid_t second = free_id(first + 1);
        const gid_t shared_group = free_id(second + 1);
        bob = User{first, first, {}};
        alice = User{second, second, {}};
        private_group = shared_group;
        ASSERT_EQ(chmod(scratch.path().c_str(), 0755), 0);
        ASSERT_EQ(chmod(outputs.path().c_str(), 0777), 0);
    }

    // A folder in the scratch folder, of its owner and mode.
    std::string folder(const std::string& name, const User& owner, mode_t mode) const
    {
        std::string path = scratch / name;
        EXPECT_EQ(mkdir(path.c_str(), 0700), 0);
        EXPECT_EQ(chown(path.c_str(), owner.uid, owner.gid), 0);
        EXPECT_EQ(chmod(path.c_str(), mode), 0);
        return path;
    }

    static void file(const std::string& path, const std::string& text, uid_t owner, gid_t group, mode_t mode)
    {
        write_file(path, text);
        EXPECT_EQ(chown(path.c_str(), owner, group), 0);
        EXPECT_EQ(chmod(path.c_str(), mode), 0);
    }

    PausedRun run(const User& user, const std::string& plan, const std::string& word, const std::string& in) const
    {
        return PausedRun(user, plan, word, in, outputs.path());
    }

    ScratchFolder scratch;
    ScratchFolder outputs;
    User bob{};
    User alice{};
    gid_t private_group = 0;
};

struct stat status_of(const std::string& path)
{
    struct stat status {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return status;
}

// 1. Once the input is open, a folder swapped for a link leads nowhere: every later step is made
// in the folder the run opened.
TEST_F(SharedFolder, FolderSwappedForALinkAfterTheInputIsOpen)
{
    const std::string home = folder("bob", bob, 0755);
    const std::string conf = home + "/conf";
    ASSERT_EQ(mkdir(conf.c_str(), 0755), 0);
    ASSERT_EQ(chown(conf.c_str(), bob.uid, bob.gid), 0);
    file(conf + "/passwd", private_text, bob.uid, bob.gid, 0644);
    const std::string root_folder = folder("root-only", root_user, 0755);
    file(root_folder + "/kept", "root's\r\n", 0, 0, 0644);

    PausedRun paused = run(root_user, "openat@folder:1:SIGSTOP", conf + "/passwd", scratch.path());
    ASSERT_TRUE(paused.paused());
    EXPECT_EQ(as_user(bob,
                      [&] {
                          must(rename(conf.c_str(), (home + "/moved").c_str()) == 0);
                          must(symlink(root_folder.c_str(), conf.c_str()) == 0);
                      }),
              0);
    const RunResult result = paused.finish();
    EXPECT_EQ(result.exit_status, 0) << result.standard_output;
    EXPECT_EQ(folder_names(root_folder), std::vector<std::string>{"kept"});
    EXPECT_EQ(read_file(home + "/moved/passwd"), private_result);
    EXPECT_EQ(status_of(home + "/moved/passwd").st_uid, bob.uid);
}

// 2. A file planted under the temporary name while the run is under way is never opened: it is
// removed as a leftover (the sticky folder lets root do so), and its planter's descriptor sees
// nothing of the text.
TEST_F(SharedFolder, TemporaryFilePlantedDuringTheRun)
{
    const std::string shared = folder("shared", root_user, 01777);
    file(shared + "/secret", private_text, alice.uid, alice.gid, 0600);
    PausedRun paused = run(root_user, "openat@folder:1:SIGSTOP", "secret", shared);
    ASSERT_TRUE(paused.paused());
    EXPECT_EQ(as_user(bob,
                      [&] {
                          const int planted =
                              open((shared + "/" + temporary).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
                          must(planted >= 0 && fchmod(planted, 0666) == 0);
                      }),
              0);
    const int planters_view = open((shared + "/" + temporary).c_str(), O_RDONLY);
    ASSERT_GE(planters_view, 0);
    const RunResult result = paused.finish();
    EXPECT_EQ(result.exit_status, 0) << result.standard_output;
    EXPECT_EQ(read_file(shared + "/secret"), private_result);
    EXPECT_EQ(status_of(shared + "/secret").st_uid, alice.uid);
    EXPECT_EQ(folder_names(shared), std::vector<std::string>{"secret"});
    EXPECT_EQ(read_to_end(planters_view), "");
}

// 3. A leftover that someone else holds open is removed, never emptied and written again.
TEST_F(SharedFolder, LeftoverHeldOpenIsNeverReused)
{
    const std::string shared = folder("shared", root_user, 01777);
    file(shared + "/secret", private_text, alice.uid, alice.gid, 0600);
    file(shared + "/" + temporary, "left over\r\n", alice.uid, alice.gid, 0644);
    const int held = open((shared + "/" + temporary).c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    const ino_t leftover = status_of(shared + "/" + temporary).st_ino;
    PausedRun plain = run(alice, "count", "secret", shared);
    const RunResult result = plain.finish();
    EXPECT_EQ(result.exit_status, 0) << result.standard_output;
    EXPECT_EQ(read_file(shared + "/secret"), private_result);
    EXPECT_NE(status_of(shared + "/secret").st_ino, leftover);
    EXPECT_EQ(status_of(shared + "/secret").st_mode & 07777, 0600u);
    EXPECT_EQ(read_to_end(held), "left over\r\n");
}

// 4. A file changed while the run reads it, in place by a group member (which clears its
// set-user-ID bit) or by an editor's save, is never replaced by the result of its old text: the
// run stops at the erase, the change stays, and the result lies under the temporary name as the
// runner's private file, with no set-ID bit.
TEST_F(SharedFolder, FileChangedDuringTheRunIsNeverOverwritten)
{
    struct Row {
        const char* name;
        bool by_rename;
    };
    const Row rows[] = {{"written in place by a group member", false}, {"saved by an editor", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string programs = folder(std::string("programs-") + std::to_string(&row - rows), root_user, 0777);
        bob.groups = {private_group};
        file(programs + "/tool", "#!/bin/sh   \r\n", 0, private_group, 04775);
        PausedRun paused = run(root_user, "fgetxattr:1:SIGSTOP", "tool", programs);
        ASSERT_TRUE(paused.paused());
        EXPECT_EQ(as_user(bob,
                          [&] {
                              if (row.by_rename) {
                                  const int fd = open((programs + "/tool.new").c_str(), O_WRONLY | O_CREAT, 0644);
                                  must(fd >= 0 && write(fd, "#!/bin/sh\r\nid\r\n", 15) == 15);
                                  must(rename((programs + "/tool.new").c_str(), (programs + "/tool").c_str()) == 0);
                              } else {
                                  const int fd = open((programs + "/tool").c_str(), O_WRONLY | O_TRUNC);
                                  must(fd >= 0 && write(fd, "#!/bin/sh\r\nid\r\n", 15) == 15);
                              }
                          }),
                  0);
        const RunResult result = paused.finish();
        EXPECT_EQ(result.exit_status, 5);
        EXPECT_EQ(result.standard_output, stop_report(5, "0000:02D5"));
        EXPECT_EQ(read_file(programs + "/tool"), "#!/bin/sh\r\nid\r\n");
        EXPECT_EQ(status_of(programs + "/tool").st_mode & 06000, 0u);
        const std::string left_behind = programs + "/~ZELMOR~.TMP";
        EXPECT_EQ(read_file(left_behind), "#!/bin/sh\r\n");
        const struct stat left = status_of(left_behind);
        EXPECT_EQ(left.st_mode & 07777, 0600u);
        EXPECT_EQ(left.st_uid, 0u);
    }
}

// 5. and 7. Owner, group and set-ID bits as the runner may keep them: a group is kept by its member
// when the owner cannot be, and set-ID bits only with both.
TEST_F(SharedFolder, SetIdBitsOnlyWithOwnerAndGroup)
{
    struct Row {
        const char* name;
        mode_t mode;
        bool member;  // the runner is a member of the file's group
        mode_t result_mode;
        bool group_kept;
    };
    const Row rows[] = {
        {"another's set-user-ID program", 04755, false, 0755, false},
        {"another's set-group-ID program, group member", 02755, true, 0755, true},
        {"a private group's file", 0640, true, 0640, true},
        {"a file of a group the runner is not in", 0664, false, 0644, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string shared = folder(std::string("open-") + std::to_string(&row - rows), root_user, 0777);
        alice.groups = row.member ? std::vector<gid_t>{private_group} : std::vector<gid_t>{};
        file(shared + "/f", "echo\r\n", bob.uid, private_group, row.mode);
        const RunResult result = run(alice, "count", "f", shared).finish();
        EXPECT_EQ(result.exit_status, 0) << result.standard_output;
        const struct stat status = status_of(shared + "/f");
        EXPECT_EQ(status.st_mode & 07777, row.result_mode);
        EXPECT_EQ(status.st_uid, alice.uid);
        EXPECT_EQ(status.st_gid, row.group_kept ? private_group : alice.gid);
    }
}

// The same where the file system cannot make a file without a name: the named temporary file is
// the runner's until it is complete, and set-ID bits go onto it only while it stays the runner's,
// as only then nobody else can have written it.
TEST_F(SharedFolder, SetIdBitsInTheNamedForm)
{
    struct Row {
        const char* name;
        uid_t owner;
        mode_t result_mode;
    };
    const Row rows[] = {
        {"root's set-group-ID program", 0, 02755},
        {"another's set-group-ID program", bob.uid, 0755},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string shared = folder(std::string("named-") + std::to_string(&row - rows), root_user, 0755);
        file(shared + "/f", "echo   \r\n", row.owner, private_group, 02755);
        const RunResult result = run(root_user, "openat@folder:1:EOPNOTSUPP", "f", shared).finish();
        EXPECT_EQ(result.exit_status, 0) << result.standard_output;
        EXPECT_EQ(read_file(shared + "/f"), "echo\r\n");
        const struct stat status = status_of(shared + "/f");
        EXPECT_EQ(status.st_mode & 07777, row.result_mode);
        EXPECT_EQ(status.st_uid, row.owner);
        EXPECT_EQ(status.st_gid, private_group);
    }
}

// A folder's default ACL never rides on the result of a file that has no ACL, and nobody it names
// reaches the complete text before the rename: the temporary file has no name until then.
TEST_F(SharedFolder, FolderDefaultAclNeverRidesOnTheResult)
{
    const std::string shared = folder("shared", root_user, 0755);
    file(shared + "/f.txt", private_text, 0, 0, 0600);
    struct Entry {
        uint16_t tag;
        uint16_t permissions;
        uint32_t id;
    };
    const uint32_t version = 2;
    const Entry entries[] = {
        {0x01, 7, UINT32_MAX}, {0x02, 7, bob.uid}, {0x04, 5, UINT32_MAX}, {0x10, 7, UINT32_MAX}, {0x20, 5, UINT32_MAX}};
    std::string acl(reinterpret_cast<const char*>(&version), sizeof version);
    acl.append(reinterpret_cast<const char*>(entries), sizeof entries);
    if (setxattr(shared.c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0) != 0)
        GTEST_SKIP() << "the scratch folder's file system keeps no ACLs";
    PausedRun paused = run(root_user, "fsync@~ZELMOR~.TMP:1:SIGSTOP", "f.txt", shared);
    ASSERT_TRUE(paused.paused());
    EXPECT_EQ(folder_names(shared), std::vector<std::string>{"f.txt"}) << "the complete text has a name";
    const RunResult result = paused.finish();
    EXPECT_EQ(result.exit_status, 0) << result.standard_output;
    EXPECT_EQ(read_file(shared + "/f.txt"), private_result);
    EXPECT_LT(getxattr((shared + "/f.txt").c_str(), "system.posix_acl_access", nullptr, 0), 0) << "an ACL rides on it";
    EXPECT_EQ(status_of(shared + "/f.txt").st_mode & 07777, 0600u);
    EXPECT_NE(as_user(bob, [&] { must(open((shared + "/f.txt").c_str(), O_RDONLY) >= 0); }), 0) << "bob reads it";
}

// A read-only file's result, left under the temporary name, is the runner's private file: its
// owner, who may only read the folder, cannot hold it, and the next run over another owner's
// file removes it.
TEST_F(SharedFolder, ReadOnlyFilesLeftoverBlocksNoBatch)
{
    const std::string shared = folder("shared", root_user, 0755);
    file(shared + "/alice.txt", private_text, alice.uid, alice.gid, 0444);
    file(shared + "/bob.txt", private_text, bob.uid, bob.gid, 0644);
    const RunResult first = run(root_user, "count", "alice.txt", shared).finish();
    EXPECT_EQ(first.exit_status, 5);
    EXPECT_EQ(first.standard_output, stop_report(5, "0000:02D5"));
    const struct stat left = status_of(shared + "/" + temporary);
    EXPECT_EQ(left.st_uid, 0u);
    EXPECT_EQ(left.st_mode & 07777, 0600u);
    EXPECT_NE(as_user(alice, [&] { must(open((shared + "/" + temporary).c_str(), O_RDONLY) >= 0); }), 0);
    const RunResult second = run(root_user, "count", "bob.txt", shared).finish();
    EXPECT_EQ(second.exit_status, 0) << second.standard_output;
    EXPECT_EQ(read_file(shared + "/bob.txt"), private_result);
    EXPECT_EQ(folder_names(shared), (std::vector<std::string>{"alice.txt", "bob.txt"}));
}

// 6. The file swapped for a link after the look at the start is not opened through the link:
// nothing of the file behind it reaches the folder.
TEST_F(SharedFolder, FileSwappedForALinkAfterTheStart)
{
    const std::string home = folder("bob", bob, 0755);
    file(home + "/f.txt", "bob's\r\n", bob.uid, bob.gid, 0644);
    const std::string root_file = scratch / "root-only.txt";
    file(root_file, private_text, 0, 0, 0600);
    // After the look for a link named on the command line, before the existence test's look.
    PausedRun paused = run(root_user, "fstatat@f.txt:2:SIGSTOP", home + "/f.txt", scratch.path());
    ASSERT_TRUE(paused.paused());
    EXPECT_EQ(as_user(bob,
                      [&] {
                          must(unlink((home + "/f.txt").c_str()) == 0);
                          must(symlink(root_file.c_str(), (home + "/f.txt").c_str()) == 0);
                      }),
              0);
    const RunResult result = paused.finish();
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.standard_error, "Could not locate " + home + "/f.txt\n");
    EXPECT_EQ(folder_names(home), std::vector<std::string>{"f.txt"});
    EXPECT_TRUE(S_ISLNK(status_of(home + "/f.txt").st_mode));
    EXPECT_EQ(read_file(root_file), private_text);
}

// 8. A deny entry of the file's access ACL holds for the result too.
TEST_F(SharedFolder, AccessAclIsKept)
{
    const std::string shared = folder("shared", root_user, 0755);
    const std::string path = shared + "/f.txt";
    file(path, private_text, 0, 0, 0644);
    if (!deny_by_acl(path, bob.uid))
        GTEST_SKIP() << "the scratch folder's file system keeps no ACLs";
    const RunResult result = run(root_user, "count", "f.txt", shared).finish();
    EXPECT_EQ(result.exit_status, 0) << result.standard_output;
    EXPECT_EQ(read_file(path), private_result);
    EXPECT_NE(as_user(bob, [&] { must(open(path.c_str(), O_RDONLY) >= 0); }), 0) << "the denied user reads it";
    EXPECT_EQ(as_user(alice, [&] { must(open(path.c_str(), O_RDONLY) >= 0); }), 0) << "another user cannot read it";
}

// 9. A user who may only read the folder cannot make runs there wait: a lock on the folder itself
// holds nobody up.
TEST_F(SharedFolder, ReaderOfTheFolderCannotMakeRunsWait)
{
    const std::string shared = folder("shared", root_user, 0755);
    file(shared + "/f.txt", private_text, 0, 0, 0644);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t locker = start_child([&] {
        become(bob);
        const int fd = open(shared.c_str(), O_RDONLY | O_DIRECTORY);
        must(fd >= 0 && flock(fd, LOCK_EX) == 0 && write(ready[1], "x", 1) == 1);
        pause();
    });
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    const RunResult result = run(root_user, "count", "f.txt", shared).finish();
    kill(locker, SIGKILL);
    wait_for_child(locker);
    close(ready[0]);
    close(ready[1]);
    EXPECT_EQ(result.exit_status, 0) << result.standard_output;
    EXPECT_EQ(read_file(shared + "/f.txt"), private_result);
}

// The temporary file counts against its owner's quota from its creation: it is the input's owner's
// before the first byte is written. It has no name until its rename, so that owner cannot open
// it, not even through the runner's descriptor.
TEST_F(SharedFolder, TemporaryFileIsTheOwnersFromItsCreation)
{
    const std::string shared = folder("shared", root_user, 0755);
    file(shared + "/f.txt", private_text, bob.uid, bob.gid, 0644);
    PausedRun paused = run(root_user, "read@f.txt:1:SIGSTOP", "f.txt", shared);
    ASSERT_TRUE(paused.paused());
    const std::string unnamed = unnamed_file_of(paused.pid());
    ASSERT_FALSE(unnamed.empty());
    struct stat status {};
    ASSERT_EQ(stat(unnamed.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, bob.uid);
    EXPECT_EQ(status.st_gid, bob.gid);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_EQ(folder_names(shared), std::vector<std::string>{"f.txt"});
    EXPECT_NE(as_user(bob, [&] { must(open(unnamed.c_str(), O_WRONLY) >= 0); }), 0) << "the owner opened it";
    EXPECT_EQ(paused.finish().exit_status, 0);
}

// Runs of one folder over files of different owners take turns too: another run's temporary
// file, given its input's owner, is waited for rather than refused, by root and by a user who
// may not look into it.
TEST_F(SharedFolder, RunsOverFilesOfDifferentOwnersTakeTurns)
{
    struct Row {
        const char* name;
        const User* second_runner;
    };
    const Row rows[] = {{"both run by root", &root_user}, {"the second run by the other file's owner", &alice}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string shared = folder(std::string("mixed-") + std::to_string(&row - rows), root_user, 0777);
        file(shared + "/bob.txt", private_text, bob.uid, bob.gid, 0644);
        file(shared + "/alice.txt", private_text, alice.uid, alice.gid, 0644);
        ScratchFolder second_outputs;
        ASSERT_EQ(chmod(second_outputs.path().c_str(), 0777), 0);
        // The first run holds its temporary file, bob's from its creation, while the second starts.
        PausedRun first = run(root_user, "read@bob.txt:1:SIGSTOP", "bob.txt", shared);
        ASSERT_TRUE(first.paused());
        PausedRun second(*row.second_runner, "count", "alice.txt", shared, second_outputs.path());
        const timespec while_the_second_waits = {0, 300'000'000};
        nanosleep(&while_the_second_waits, nullptr);
        const RunResult first_result = first.finish();
        const RunResult second_result = second.finish();
        EXPECT_EQ(first_result.exit_status, 0) << first_result.standard_output;
        EXPECT_EQ(second_result.exit_status, 0) << second_result.standard_output;
        EXPECT_EQ(read_file(shared + "/bob.txt"), private_result);
        EXPECT_EQ(read_file(shared + "/alice.txt"), private_result);
        EXPECT_EQ(folder_names(shared), (std::vector<std::string>{"alice.txt", "bob.txt"}));
    }
}

// A folder that may be written and searched but not read is normalised: the file system's sync
// makes the rename durable where the folder cannot be opened for its own.
TEST_F(SharedFolder, FolderThatMayNotBeReadIsNormalised)
{
    const std::string own = folder("write-only", alice, 0300);
    file(own + "/f.txt", private_text, alice.uid, alice.gid, 0600);
    const RunResult result = run(alice, "count", "f.txt", own).finish();
    EXPECT_EQ(result.exit_status, 0) << result.standard_output;
    EXPECT_EQ(read_file(own + "/f.txt"), private_result);
    EXPECT_EQ(folder_names(own), std::vector<std::string>{"f.txt"});
    EXPECT_NE(read_file(outputs / "report").find("run syncfs"), std::string::npos);
}

}
