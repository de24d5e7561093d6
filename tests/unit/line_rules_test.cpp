/*
 * Runs single lines through the line rules and section markers through their rewriting, then
 * compares the exact bytes that reach the temporary file and the console. Both tests are driven by
 * rows, and each row goes through the same cycle: open_pass_files, the call under test, then
 * finish, which closes the files and reads them back. The fixture holds both files, so a row must
 * be finished before the next one opens them again.
 */
#include <gtest/gtest.h>

#include <string>

#include "normaliser/line_rules.h"
#include "normaliser/section_marker.h"
#include "support/scratch_folder.h"
#include "support/section_marker_rows.h"
#include "support/short_string_text.h"
#include "textfile/io_error.h"
#include "textfile/text_file.h"

namespace {

// The temporary file and the console of a pass, both real files so that every byte written shows.
class PassFiles : public ::testing::Test {
protected:
    // An error left pending would otherwise be carried into the next test.
    void TearDown() override { take_io_error(); }

    void open_pass_files()
    {
        // Drops any earlier error, so that the check at the end speaks only of these two openings.
        take_io_error();
        temporary_path = folder / "temporary.txt";
        console_path = folder / "console.txt";
        temporary.assign(byte_view(temporary_path));
        temporary.open_write();
        console.assign(byte_view(console_path));
        console.open_write();
        ASSERT_EQ(take_io_error(), 0);
    }

    // Closes both files and gives what each received.
    void finish(std::string& temporary_bytes, std::string& console_bytes)
    {
        // Closed before reading, so that no bytes are still waiting in a buffer.
        temporary.close();
        console.close();
        temporary_bytes = read_file(temporary_path);
        console_bytes = read_file(console_path);
    }

    ScratchFolder folder;
    std::string temporary_path;
    std::string console_path;
    TextFile temporary{};
    TextFile console{};
};

struct RuleRow {
    std::string line;
    platform::LineNumber line_number;
    std::string result;
    std::string console;
};

// One character more than the longest line let through, 65.
const std::string long_x = std::string(66, 'x');

// Trailing spaces go before the length is judged: 60 'b' and 10 spaces pass as 60, while 65 'c'
// and a tab count as 66. A '!' in the first column drops even 67 characters without a message. The
// marker with 70 inner spaces is too long before it could shrink to "[5]". Line number 4294967297
// must not wrap to 1.
const RuleRow rule_rows[] = {
    {"", 1, "\r\n", ""},
    {"     ", 2, "\r\n", ""},
    {"!", 3, "", ""},
    {"!comment", 4, "", ""},
    {"!" + std::string(199, 'c'), 5, "", ""},
    {" !x", 6, " !x\r\n", ""},
    {std::string(65, 'a'), 7, std::string(65, 'a') + "\r\n", ""},
    {long_x, 8, "", "Line 8 too long\r\n"},
    {std::string(60, 'b') + std::string(10, ' '), 9, std::string(60, 'b') + "\r\n", ""},
    {std::string(64, 'c') + "\t", 10, std::string(64, 'c') + "\t\r\n", ""},
    {std::string(65, 'c') + "\t", 11, "", "Line 11 too long\r\n"},
    {"abc" + std::string(252, ' '), 12, "abc\r\n", ""},
    {"  lead  and inner  ", 13, "  lead  and inner\r\n", ""},
    {"[ 7 ]", 14, "[7]\r\n", ""},
    {"[ 7 ]   ", 15, "[7]\r\n", ""},
    {" [5]", 16, " [5]\r\n", ""},
    {"[x]", 17, "", ""},
    {"[5" + std::string(70, ' ') + "]", 18, "", "Line 18 too long\r\n"},
    {"[   ", 19, "", ""},
    {long_x, 2147483647, "", "Line 2147483647 too long\r\n"},
    {long_x, 2147483648u, "", "Line 2147483648 too long\r\n"},
    {long_x, 4294967297u, "", "Line 4294967297 too long\r\n"},
    {"!" + long_x, 20, "", ""},
};

TEST_F(PassFiles, LineRulesWriteAtMostOneLine)
{
    for (const RuleRow& row : rule_rows) {
        open_pass_files();
        ShortString line = short_string(row.line);
        // The put spans the rules' writing and is handed back before finish closes the file.
        LinePut put = temporary.begin_put();
        apply_line_rules(line.view(), row.line_number, temporary, put, console);
        temporary.end_put(put);
        // No row expects this text, so an output left unfilled cannot pass for an empty one.
        std::string result = "unset";
        std::string shown = "unset";
        finish(result, shown);
        EXPECT_EQ(result, row.result) << "line " << row.line_number << " '" << row.line << "'";
        EXPECT_EQ(shown, row.console) << "line " << row.line_number << " '" << row.line << "'";
    }
}

TEST_F(PassFiles, SectionMarkerIsRewrittenOrDropped)
{
    for (const MarkerRow& row : section_marker_rows()) {
        open_pass_files();
        rewrite_section_marker(short_string(row.line).view(), temporary);
        std::string result = "unset";
        std::string shown = "unset";
        finish(result, shown);
        // An empty result means that nothing is written, not even a line end.
        EXPECT_EQ(result, row.result.empty() ? "" : row.result + "\r\n") << "marker '" << row.line << "'";
        EXPECT_EQ(shown, "") << "marker '" << row.line << "'";
    }
}

}
