// A SIGKILL at the entry of every call a run makes, on a small file and on one of several
// buffers, with the temporary file made without a name and in its named form: wherever the kill
// lands, the file holds its text or its whole result, a ~ZELMOR~.TMP left holds the whole result
// beside the unchanged text, and the next run in the folder, by the same user or by another one
// allowed to write it, succeeds at once and leaves the file alone in the folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/scratch_folder.h"

namespace {

struct Fixture {
    const char* name;
    std::string input;
    std::string result;
};

Fixture small_file()
{
    std::string input;
    std::string result;
    for (int i = 0; i < 40; ++i) {
        input += "line " + std::to_string(i) + "   \r\n";
        result += "line " + std::to_string(i) + "\r\n";
    }
    return {"a small file", "! comment\r\n" + input + std::string(70, 'x') + "\r\n", result};
}

// About a megabyte: several of the host's buffers, written out behind the pass.
Fixture large_file()
{
    Fixture fixture{"a file of several buffers", "", ""};
    for (int i = 0; i < 30000; ++i) {
        const std::string line = "entry " + std::to_string(i) + std::string(24, '.');
        fixture.input += line + "   \r\n";
        fixture.result += line + "\r\n";
    }
    return fixture;
}

struct Form {
    const char* name;
    std::string plan;  // joined in front of the kill's
};

const Form forms[] = {
    {"made without a name", ""},
    {"in its named form", "openat@folder:1:EOPNOTSUPP+"},
};

// The calls of the program's own thread in a run: those the kill can land before.
long calls_of_a_run(const Fixture& fixture, const Form& form)
{
    ScratchFolder folder;
    ScratchFolder reports;
    write_file(folder / "f.txt", fixture.input);
    const RunResult run = run_injected(form.plan + "count", reports / "report", {"f.txt"}, folder.path());
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(read_file(folder / "f.txt"), fixture.result);
    std::istringstream lines(read_file(reports / "report"));
    long calls = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("run ", 0) == 0 || line.rfind("start ", 0) == 0)
            ++calls;
    }
    return calls;
}

// The next run: the same user's, or one by another user who may write the folder.
RunResult next_run(const ScratchFolder& folder, bool by_another_user)
{
    if (!by_another_user)
        return run_zelmor({"f.txt"}, folder.path());
    return run_script("setpriv --reuid=65533 --regid=65533 --clear-groups \"$1\" f.txt", folder.path());
}

void storm(const Fixture& fixture, const Form& form)
{
    const long calls = calls_of_a_run(fixture, form);
    ASSERT_GT(calls, 10);
    int left_behind = 0;
    for (long turn = 1; turn <= calls; ++turn) {
        const std::string plan = form.plan + "any:" + std::to_string(turn) + ":SIGKILL";
        SCOPED_TRACE(std::string(fixture.name) + ", " + form.name + ": " + plan);
        ScratchFolder folder;
        ScratchFolder reports;
        const bool by_another_user = running_as_root() && turn % 2 == 0;
        if (by_another_user)
            ASSERT_EQ(chmod(folder.path().c_str(), 0777), 0);
        write_file(folder / "f.txt", fixture.input);
        if (by_another_user)
            ASSERT_EQ(chmod((folder / "f.txt").c_str(), 0644), 0);
        const RunResult killed = run_injected(plan, reports / "report", {"f.txt"}, folder.path());
        EXPECT_NE(read_file(reports / "report").find("SIGKILL"), std::string::npos) << "the kill never came";
        EXPECT_EQ(killed.exit_status, -1);
        const std::string left = read_file(folder / "f.txt");
        EXPECT_TRUE(left == fixture.input || left == fixture.result) << "the file holds neither";
        if (file_exists_at(folder / "~ZELMOR~.TMP")) {
            ++left_behind;
            EXPECT_EQ(left, fixture.input) << "a temporary file beside a replaced file";
            const std::string temporary = read_file(folder / "~ZELMOR~.TMP");
            EXPECT_EQ(fixture.result.compare(0, temporary.size(), temporary), 0) << "not a beginning of the result";
        }
        const RunResult next = next_run(folder, by_another_user);
        EXPECT_EQ(next.exit_status, 0) << next.standard_output;
        EXPECT_EQ(next.standard_output, "");
        EXPECT_EQ(read_file(folder / "f.txt"), fixture.result);
        EXPECT_EQ(folder_names(folder.path()), std::vector<std::string>{"f.txt"});
    }
    std::cout << fixture.name << ", " << form.name << ": " << calls << " kills, " << left_behind
              << " left a temporary file" << std::endl;
}

TEST(KillStorm, EveryCallOfASmallFile)
{
    for (const Form& form : forms)
        storm(small_file(), form);
}

TEST(KillStorm, EveryCallOfALargeFile)
{
    for (const Form& form : forms)
        storm(large_file(), form);
}

}
