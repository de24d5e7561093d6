#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "support/run_program.h"
#include "support/scratch_folder.h"
#include "support/stop_report_text.h"
#include "support/tmpfs_mount.h"

namespace {

// A pass drops the comment line, the trailing blanks and the blanks inside the brackets, so input
// and result cannot be mistaken for each other. These strings must stay above stop_rows, whose
// initialisation copies temporary_name into a row.
const std::string input_text = "! comment\r\nvalue   \r\n[ 3 ]\r\n";
const std::string result_text = "value\r\n[3]\r\n";
const std::string temporary_name = "~ZELMOR~.TMP";

// Uses lstat because stat would follow the link: it would report the victim as a regular file and
// fail on a link that leads nowhere.
bool is_link(const std::string& path)
{
    struct stat status;
    return lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

struct StopRow {
    const char* name;
    // Runs after notes.txt is written and before the program starts, so it may change the input's
    // mode as well as plant files beside it.
    std::function<void(const ScratchFolder&)> prepare;
    std::string argument;
    unsigned code;
    const char* location;                                          // of the stop report
    std::function<void(const ScratchFolder&, const char*)> check;  // what else must hold afterwards
};

// The location tells how far the run got: 0000:02D5 comes after a complete result was written,
// when the input is to be erased, while the rows with 0000:0138 stop at the temporary file, before
// any result exists. What was planted under that name must therefore survive as it was.
const StopRow stop_rows[] = {
    {"read-only input: the pass runs, the erasing fails",
     [](const ScratchFolder& f) { chmod((f / "notes.txt").c_str(), 0444); },
     "notes.txt",
     5,
     "0000:02D5",
     [](const ScratchFolder& f, const char* name) {
         EXPECT_EQ(read_file(f / temporary_name), result_text) << name << ": the result stays complete beside it";
     }},
    {"read-only leftover temporary file",
     [](const ScratchFolder& f) {
         write_file(f / temporary_name, "old");
         chmod((f / temporary_name).c_str(), 0444);
     },
     "notes.txt",
     5,
     "0000:0138",
     [](const ScratchFolder& f, const char* name) {
         EXPECT_EQ(read_file(f / temporary_name), "old") << name;
     }},
    {"planted link to another file",
     [](const ScratchFolder& f) {
         write_file(f / "victim.txt", "precious");
         symlink("victim.txt", (f / temporary_name).c_str());
     },
     "notes.txt",
     5,
     "0000:0138",
     [](const ScratchFolder& f, const char* name) {
         EXPECT_EQ(read_file(f / "victim.txt"), "precious") << name;
         EXPECT_TRUE(is_link(f / temporary_name)) << name;
     }},
    {"planted link that leads nowhere",
     [](const ScratchFolder& f) { symlink("created.txt", (f / temporary_name).c_str()); },
     "notes.txt",
     5,
     "0000:0138",
     [](const ScratchFolder& f, const char* name) {
         EXPECT_FALSE(file_exists_at(f / "created.txt")) << name;
         EXPECT_TRUE(is_link(f / temporary_name)) << name;
     }},
    {"planted FIFO",
     [](const ScratchFolder& f) { mkfifo((f / temporary_name).c_str(), 0666); },
     "notes.txt",
     5,
     "0000:0138",
     [](const ScratchFolder&, const char*) {
     }},
    {"the temporary file's own name given: the input would be emptied",
     [](const ScratchFolder& f) { write_file(f / temporary_name, input_text); },
     temporary_name,
     5,
     "0000:0138",
     [](const ScratchFolder& f, const char* name) {
         EXPECT_EQ(read_file(f / temporary_name), input_text) << name;
     }},
    {"planted hard link to another file",
     [](const ScratchFolder& f) {
         write_file(f / "victim.txt", "precious");
         // A hard link is an ordinary file to lstat, so a test for links alone would miss it, and
         // emptying it would empty victim.txt too.
         link((f / "victim.txt").c_str(), (f / temporary_name).c_str());
     },
     "notes.txt",
     5,
     "0000:0138",
     [](const ScratchFolder& f, const char* name) {
         EXPECT_EQ(read_file(f / "victim.txt"), "precious") << name;
     }},
    {"a directory of that name",
     [](const ScratchFolder& f) { mkdir((f / temporary_name).c_str(), 0755); },
     "notes.txt",
     5,
     "0000:0138",
     [](const ScratchFolder&, const char*) {
     }},
    {"no room for the temporary name beside a 255-character name",
     [](const ScratchFolder&) {},
     [] {
         std::string name;
         for (int i = 0; i < 123; ++i)
             name += "./";
         // 123 times 2 plus 9 is exactly 255 characters, so the input can still be named, but the
         // 12 characters of the temporary name after the same prefix make 258.
         return name + "notes.txt";
     }(),
     3,
     "0000:0138",
     [](const ScratchFolder& f, const char* name) {
         EXPECT_FALSE(file_exists_at(f / temporary_name)) << name;
     }},
};

TEST(FailureStop, ReportsTheCodeAndKeepsTheInput)
{
    for (const StopRow& row : stop_rows) {
        ScratchFolder folder;
        write_file(folder / "notes.txt", input_text);
        row.prepare(folder);
        RunResult run = run_zelmor({row.argument}, folder.path());
        EXPECT_EQ(run.exit_status, static_cast<int>(row.code)) << row.name;
        EXPECT_EQ(run.standard_output, stop_report(row.code, row.location)) << row.name;
        EXPECT_EQ(run.standard_error, "") << row.name << ": the report goes to standard output alone";
        // Holds for the row that names the temporary file as well, where notes.txt is only a
        // bystander and the row's check covers the real input.
        EXPECT_EQ(read_file(folder / "notes.txt"), input_text) << row.name;
        row.check(folder, row.name);
    }
}

// Another user's leftover is removed where the folder lets this user remove it, and refuses at once
// where it does not (a sticky folder of another's); it is never opened for writing.
TEST(FailureStop, AnotherUsersLeftoverIsRemovedAsTheFolderAllows)
{
    if (!running_as_root())
        GTEST_SKIP() << "giving a file to another user needs root";
    struct Row {
        const char* name;
        mode_t folder_mode;
        int exit_status;
    };
    const Row rows[] = {{"a folder the runner may write", 0777, 0}, {"a sticky folder", 01777, 5}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScratchFolder folder;
        ASSERT_EQ(chmod(folder.path().c_str(), row.folder_mode), 0);
        write_file(folder / "notes.txt", input_text);
        write_file(folder / temporary_name, "theirs");
        ASSERT_EQ(chown((folder / temporary_name).c_str(), 65534, 65534), 0);
        ASSERT_EQ(chown((folder / "notes.txt").c_str(), 65533, 65533), 0);
        // The run is the input's owner's, who may remove the leftover only outside a sticky folder.
        const RunResult run =
            run_script("setpriv --reuid=65533 --regid=65533 --clear-groups \"$1\" notes.txt", folder.path());
        EXPECT_EQ(run.exit_status, row.exit_status) << run.standard_output << run.standard_error;
        if (row.exit_status == 0) {
            EXPECT_EQ(read_file(folder / "notes.txt"), "value\r\n[3]\r\n");
            EXPECT_FALSE(file_exists_at(folder / temporary_name));
        } else {
            EXPECT_EQ(run.standard_output, stop_report(5, "0000:0138"));
            EXPECT_EQ(read_file(folder / "notes.txt"), input_text);
            EXPECT_EQ(read_file(folder / temporary_name), "theirs");
        }
    }
}

// The size must hold the input and leave too little for a result of equal length. With 4800 lines
// the input takes 192,000 of 262,144 bytes. With 48000 lines about 700,000 bytes stay free, so the
// third buffer of eight fails. With 16000 lines about 408,000 stay free, so the second buffer
// fails and only a part buffer follows.
struct FullDiskRow {
    const char* name;
    int input_lines;
    const char* size;
    const char* location;  // of the stop report
};

// Lines of 40 characters; the host writes 256 KiB at a time, and a buffer's outcome is known by
// the next one's: a result under that size meets the full disk when the temporary file is
// closed, one that fills the disk with several buffers still to come during the pass, and one
// whose last buffer in the pass is the one that fails when it is closed.
const FullDiskRow full_disk_rows[] = {
    {"full while the last part is written at close", 4800, "256k", "0000:02E9"},
    {"full during the pass", 48000, "2560k", "0000:0283"},
    {"full at the last buffer of the pass", 16000, "1024k", "0000:02E9"},
};

TEST(FailureStop, FullDiskGives101AndLeavesTheInputByteIdentical)
{
    if (!running_as_root())
        GTEST_SKIP() << "mounting a small tmpfs for a full disk needs root";
    for (const FullDiskRow& row : full_disk_rows) {
        ScratchFolder folder;
        TmpfsMount disk(folder / "disk", row.size);
        if (!disk.mounted())
            GTEST_SKIP() << "could not mount a tmpfs here";
        std::string input;
        for (int i = 0; i < row.input_lines; ++i) {
            std::string line = "entry " + std::to_string(i);
            // Pads to 38 characters with dots, not blanks, which would be stripped and make the
            // result smaller than the sums assume.
            input += line + std::string(38 - line.size(), '.') + "\r\n";
        }
        write_file(disk.path() + "/notes.txt", input);
        // An input cut short by the small disk would make the later comparison fail for the wrong
        // reason.
        ASSERT_EQ(read_file(disk.path() + "/notes.txt"), input) << row.name << ": the input must fit";
        RunResult run = run_zelmor({"disk/notes.txt"}, folder.path());
        EXPECT_EQ(run.exit_status, 101) << row.name;
        EXPECT_EQ(run.standard_output, stop_report(101, row.location)) << row.name;
        EXPECT_EQ(read_file(disk.path() + "/notes.txt"), input) << row.name;
        // The partial result stays on the small disk, beside the input and not in the working
        // directory.
        EXPECT_TRUE(file_exists_at(disk.path() + "/" + temporary_name)) << row.name;
    }
}

// A file size limit is met as a full disk is: the write fails, the report says 101, the input stays.
// The result is under one of the host's buffers, so that the program's own thread writes it.
TEST(FailureStop, FileSizeLimitGives101)
{
    ScratchFolder folder;
    std::string input;
    for (int i = 0; i < 2500; ++i)
        input += "entry " + std::to_string(i) + std::string(30, '.') + "   \r\n";
    write_file(folder / "notes.txt", input);
    const RunResult run = run_script("ulimit -f 64 && \"$1\" notes.txt", folder.path());
    EXPECT_EQ(run.exit_status, 101) << run.standard_error;
    EXPECT_EQ(run.standard_output, stop_report(101, "0000:02E9"));
    EXPECT_EQ(read_file(folder / "notes.txt"), input);
}

}
