// zelmor --fix FILE... and "-" for standard input: each kind of file against a normal run of the
// same file (the result, its warnings and report named for it, the list and the exit status),
// a file already normal left as it was, standard input filtered and checked, a termination, and
// a terminal left as it was.
//
// Parts: the files against normal runs; standard input; a termination; the terminal.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/scratch_folder.h"
#include "support/seen_file.h"
#include "support/tmux_terminal.h"
#include "support/warning_text.h"

namespace {

const std::string long_line(70, 'L');
const std::string clean = "[1]\r\nvalue\r\n";
const std::string dirty = "! comment\r\n[ 2 ]\r\nvalue  \r\n" + long_line + "\r\nlast\n";

// The files every row finds in its folder.
void make_files(const std::string& folder)
{
    write_file(folder + "/clean.txt", clean);
    write_file(folder + "/dirty.txt", dirty);
    write_file(folder + "/with space.txt", "a \r\n" + long_line + "\r\n");
    write_file(folder + "/read-only.txt", dirty);
    chmod((folder + "/read-only.txt").c_str(), 0444);
    write_file(folder + "/read-only clean.txt", clean);
    chmod((folder + "/read-only clean.txt").c_str(), 0444);
    write_file(folder + "/-", dirty);
    write_file(folder + "/--odd", dirty);
    mkdir((folder + "/folder").c_str(), 0755);
    mkdir((folder + "/sub").c_str(), 0755);
    write_file(folder + "/sub/linked.txt", dirty);
    symlink("sub/linked.txt", (folder + "/link.txt").c_str());
}

// What --fix must say and do for one name, made from a normal run of it in a folder of its own:
// its warnings and "Could not locate" named, its stop report named on standard error, and the
// name listed when the run changed the file. A file the run leaves as it was (its own rewriting
// aside) is not touched at all, where the run would still replace it, or stop at a read-only one.
struct Expected {
    std::string messages;
    std::string listed;
    bool not_fixed;
    bool normal_already;
};

Expected model_of(const std::string& name)
{
    ScratchFolder folder;
    make_files(folder.path());
    const std::string path = folder / name;
    struct stat status {};
    const bool regular = stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
    const std::string before = regular ? read_file(path) : "";
    if (regular)
        chmod(path.c_str(), 0644);
    const RunResult run = run_zelmor({name}, folder.path());
    Expected expected{"", "", false, false};
    if (run.standard_error.rfind("Could not locate ", 0) == 0)
        return Expected{name + ": Could not locate\n", "", true, false};
    expected.normal_already = read_file(path) == before;
    if (expected.normal_already)
        return expected;
    expected.messages = named_warnings(name, run.standard_error);
    expected.listed = name + "\n";
    return expected;
}

struct FixRow {
    const char* name;
    std::vector<std::string> words;  // after --fix
    std::vector<std::string> names;  // the files among the words; each a name in the folder
};

const FixRow fix_rows[] = {
    {"no name", {}, {}},
    {"a clean file", {"clean.txt"}, {"clean.txt"}},
    {"a dirty file", {"dirty.txt"}, {"dirty.txt"}},
    {"a missing file", {"missing.txt"}, {"missing.txt"}},
    {"a folder", {"folder"}, {"folder"}},
    {"a read-only clean file is normal already", {"read-only clean.txt"}, {"read-only clean.txt"}},
    {"a link: the file behind it", {"link.txt"}, {"link.txt"}},
    {"./- is a file", {"./-"}, {"./-"}},
    {"-- ends the words", {"--", "--odd"}, {"--odd"}},
    {"many at once, in their order",
     {"dirty.txt", "missing.txt", "clean.txt", "with space.txt", "folder", "link.txt"},
     {"dirty.txt", "missing.txt", "clean.txt", "with space.txt", "folder", "link.txt"}},
    {"the same file twice: normal the second time", {"dirty.txt", "dirty.txt"}, {"dirty.txt", "dirty.txt"}},
};

TEST(FixWord, DoesWhatANormalRunDoesToEachFile)
{
    for (const FixRow& row : fix_rows) {
        ScratchFolder folder;
        make_files(folder.path());
        std::vector<Seen> before;
        before.reserve(row.names.size());
        for (const std::string& name : row.names)
            before.push_back(seen(folder / name));
        std::vector<std::string> arguments = {"--fix"};
        arguments.insert(arguments.end(), row.words.begin(), row.words.end());
        const RunResult run = run_zelmor(arguments, folder.path());

        std::string messages;
        std::string listed;
        bool not_fixed = false;
        std::vector<std::string> fixed_once;
        for (size_t i = 0; i < row.names.size(); ++i) {
            const std::string& name = row.names[i];
            Expected expected = model_of(name);
            bool again = false;
            for (const std::string& done : fixed_once)
                again = again || done == name;
            if (again)
                expected = Expected{"", "", false, true};
            fixed_once.push_back(name);
            messages += expected.messages;
            listed += expected.listed;
            not_fixed = not_fixed || expected.not_fixed;
            const Seen after = seen(folder / name);
            if (expected.normal_already && !again) {
                EXPECT_EQ(after.bytes, before[i].bytes) << row.name << ": " << name;
                EXPECT_EQ(after.status.st_ino, before[i].status.st_ino) << row.name << ": " << name;
                EXPECT_EQ(after.status.st_mtim.tv_nsec, before[i].status.st_mtim.tv_nsec) << row.name << ": " << name;
                EXPECT_EQ(after.status.st_ctim.tv_nsec, before[i].status.st_ctim.tv_nsec) << row.name << ": " << name;
            }
        }
        EXPECT_EQ(run.standard_error, messages) << row.name;
        EXPECT_EQ(run.standard_output, listed) << row.name;
        EXPECT_EQ(run.exit_status, not_fixed ? 2 : 0) << row.name;
        // The results are the normal runs': checked again, every file fixed is normal now.
        for (const std::string& name : row.names) {
            const RunResult check = run_zelmor({"--check", name}, folder.path());
            EXPECT_NE(check.exit_status, 1) << row.name << ": " << name << " is not normal";
        }
        struct stat link {};
        EXPECT_EQ(lstat((folder / "link.txt").c_str(), &link), 0);
        EXPECT_TRUE(S_ISLNK(link.st_mode)) << row.name << ": the link stays a link";
    }
}

// A file that stops is named with the normal run's report, left as the run leaves it, and the run
// goes on with the next file.
TEST(FixWord, NamesAStopAndGoesOn)
{
    ScratchFolder folder;
    make_files(folder.path());
    ScratchFolder model;
    make_files(model.path());
    const RunResult stopped = run_zelmor({"read-only.txt"}, model.path());
    ASSERT_EQ(stopped.exit_status, 5);
    std::string report = stopped.standard_output;
    report.replace(report.size() - 2, 2, "\n");
    const RunResult next = run_zelmor({"dirty.txt"}, model.path());

    const RunResult run = run_zelmor({"--fix", "read-only.txt", "dirty.txt"}, folder.path());
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.standard_output, "dirty.txt\n");
    EXPECT_EQ(run.standard_error,
              named_warnings("read-only.txt", stopped.standard_error) + "read-only.txt: " + report +
                  named_warnings("dirty.txt", next.standard_error));
    const std::vector<std::string> names = folder_names(folder.path());
    ASSERT_EQ(names, folder_names(model.path()));
    for (const std::string& name : names) {
        if (name != "folder" && name != "sub")
            EXPECT_EQ(read_file(folder / name), read_file(model / name)) << name;
    }
}

// The result of a normal run of the same bytes, and its warnings.
RunResult normal_run_of(const std::string& bytes, std::string& result)
{
    ScratchFolder folder;
    write_file(folder / "f.txt", bytes);
    RunResult run = run_zelmor({"f.txt"}, folder.path());
    result = read_file(folder / "f.txt");
    return run;
}

struct InputRow {
    const char* name;
    std::string bytes;
};

const InputRow input_rows[] = {
    {"clean", clean},
    {"dirty", dirty},
    {"empty", ""},
    {"LF line ends only", "one\ntwo\n"},
    {"a Ctrl-Z and text after it", "kept\r\n\x1agone\r\n"},
    {"large",
     [] {
         std::string text;
         for (int i = 0; i < 20000; ++i)
             text += "line " + std::to_string(i) + (i % 100 == 0 ? long_line : "  ") + "\n";
         return text;
     }()},
};

// - filters standard input to standard output, its warnings named "-", and leaves nothing behind.
TEST(FixWord, FiltersStandardInput)
{
    for (const InputRow& row : input_rows) {
        ScratchFolder folder;
        ScratchFolder temporary;
        write_file(folder / "in", row.bytes);
        std::string result;
        const RunResult normal = normal_run_of(row.bytes, result);
        const RunResult run = run_script("TMPDIR=" + temporary.path() + " \"$1\" --fix - < in", folder.path());
        EXPECT_EQ(run.exit_status, 0) << row.name;
        EXPECT_EQ(run.standard_output, result) << row.name;
        EXPECT_EQ(run.standard_error, named_warnings("-", normal.standard_error)) << row.name;
        EXPECT_TRUE(folder_names(temporary.path()).empty()) << row.name << ": the copy is left behind";
        EXPECT_EQ(folder_names(folder.path()), std::vector<std::string>{"in"}) << row.name;

        const RunResult check = run_script("TMPDIR=" + temporary.path() + " \"$1\" --check - < in", folder.path());
        const bool changed = result != row.bytes;
        EXPECT_EQ(check.exit_status, changed ? 1 : 0) << row.name;
        EXPECT_EQ(check.standard_output, changed ? "-\n" : "") << row.name;
        EXPECT_EQ(check.standard_error, named_warnings("-", normal.standard_error)) << row.name;
        EXPECT_TRUE(folder_names(temporary.path()).empty()) << row.name << ": the check's copy is left behind";
    }
}

struct StreamRow {
    const char* name;
    std::string script;  // run in a folder with make_files' files
    int exit_status;
    std::string output;
    std::string messages;
};

// - among files, from a pipe, and a standard input that cannot be read.
TEST(FixWord, TakesStandardInputAmongFiles)
{
    std::string clean_result;
    normal_run_of(clean, clean_result);
    std::string dirty_result;
    const RunResult dirty_run = normal_run_of(dirty, dirty_result);
    const StreamRow rows[] = {
        {"from a pipe",
         "cat dirty.txt | \"$1\" --fix -",
         0,
         dirty_result,
         named_warnings("-", dirty_run.standard_error)},
        {"between files",
         "\"$1\" --fix clean.txt - --odd < dirty.txt",
         0,
         dirty_result + "--odd\n",
         named_warnings("-", dirty_run.standard_error) + named_warnings("--odd", dirty_run.standard_error)},
        {"after --", "\"$1\" --fix -- - < clean.txt", 0, clean_result, ""},
        {"a folder as standard input", "\"$1\" --fix - < folder", 2, "", "-: Could not locate\n"},
        {"a folder as standard input, checked", "\"$1\" --check - < folder", 2, "", "-: Could not locate\n"},
        {"standard input closed", "\"$1\" --fix - <&-", 0, "", ""},
    };
    for (const StreamRow& row : rows) {
        ScratchFolder folder;
        make_files(folder.path());
        const RunResult run = run_script(row.script, folder.path());
        EXPECT_EQ(run.exit_status, row.exit_status) << row.name;
        EXPECT_EQ(run.standard_output, row.output) << row.name;
        EXPECT_EQ(run.standard_error, row.messages) << row.name;
        EXPECT_EQ(read_file(folder / "-"), dirty) << row.name << ": the file named - was touched";
    }
}

// A termination request while standard input is still being read ends the run as it ends a
// normal run, with 255, no copy left behind and no later file touched.
TEST(FixWord, EndsAsATerminationAsks)
{
    ScratchFolder folder;
    ScratchFolder temporary;
    make_files(folder.path());
    const RunResult run = run_script("mkfifo held; (sleep 5 > held 2>/dev/null &); TMPDIR=" + temporary.path() +
                                         " \"$1\" --fix - dirty.txt < held & sleep 0.5; kill -TERM $!; wait $!",
                                     folder.path());
    EXPECT_EQ(run.exit_status, 255);
    EXPECT_EQ(run.standard_output, "");
    EXPECT_EQ(read_file(folder / "dirty.txt"), dirty);
    EXPECT_TRUE(folder_names(temporary.path()).empty());
}

// On a terminal no screen is drawn: the lines go where the cursor stands, nothing cleared.
TEST(FixWord, LeavesTheScreen)
{
    if (!TmuxTerminal::available())
        GTEST_SKIP() << "tmux is not installed: the terminal tests need it (scripts/packages)";
    ScratchFolder folder;
    make_files(folder.path());
    TmuxTerminal terminal(80, 25);
    terminal.start_zelmor({"--fix", "clean.txt", "dirty.txt"}, folder.path(), "shown before\\r\\n");
    const TerminalRun run = terminal.finish();
    EXPECT_EQ(run.exit_status, 0);
    ASSERT_GE(run.rows.size(), 3u);
    EXPECT_EQ(run.rows[0], "shown before");
    EXPECT_EQ(run.rows[1], named_warning("dirty.txt", 4));
    EXPECT_EQ(run.rows[2], "dirty.txt");
}

}
