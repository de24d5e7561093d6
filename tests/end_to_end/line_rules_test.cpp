/*
 * Runs the program on one small file that mixes the line rules, then checks the file, both streams
 * and the folder.
 */
#include <gtest/gtest.h>

#include "support/run_program.h"
#include "support/scratch_folder.h"

namespace {

TEST(NormalisingRun, AppliesTheLineRulesInPlace)
{
    ScratchFolder folder;
    write_file(folder / "notes.txt", "!comment\r\nkeep   \r\n\r\n" + std::string(66, 'x') + "\r\n[ 7 ]\r\nlast");
    RunResult run = run_zelmor({"notes.txt"}, folder.path());
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(read_file(folder / "notes.txt"), "keep\r\n\r\n[7]\r\nlast\r\n");
    EXPECT_EQ(run.standard_error, "Line 4 too long\n");
    EXPECT_EQ(run.standard_output, "");
    EXPECT_FALSE(file_exists_at(folder / "~ZELMOR~.TMP"));
}

}
