// Runs a reference build of the program (ZELMOR_REFERENCE_BINARY) and this tree's build over the
// same files and asks for the same outcome in every respect: the folder's files and their bytes
// afterwards, the messages on standard error, the report on standard output and the exit status.
//
// - Random files: thousands of them from a fixed seed (ZELMOR_DIFFERENTIAL_RANDOM_FILES sets how
//   many), built from the bytes and pieces that steer the pass (CR, LF, lone CR, Ctrl-Z, blanks,
//   control bytes, comments, markers, long lines).
// - Edge files: a 70,000-byte line, a CR LF across each 128-byte edge, lines about the length
//   limits, the marker spellings.
// - Stops and refusals: a missing file, a read-only one, a directory, no argument.
// - A large file, when ZELMOR_DIFFERENTIAL_LARGE_FILE names one (the benchmark's input).
// - --check and --fix against a normal run of this build, over the random files and the large file.
#include <gtest/gtest.h>

#include <random>
#include <stdlib.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "support/run_program.h"
#include "support/scratch_folder.h"
#include "support/section_marker_rows.h"
#include "support/warning_text.h"

namespace {

constexpr unsigned default_random_file_count = 3000;
constexpr unsigned random_seed = 20261223;
constexpr size_t text_block = 128;

// ZELMOR_DIFFERENTIAL_RANDOM_FILES may ask for fewer (or more), for a program run in an emulator.
unsigned random_file_count()
{
    const char* asked = getenv("ZELMOR_DIFFERENTIAL_RANDOM_FILES");
    return asked != nullptr ? static_cast<unsigned>(strtoul(asked, nullptr, 10)) : default_random_file_count;
}

const char* reference_binary()
{
    return getenv("ZELMOR_REFERENCE_BINARY");
}

// Everything a run leaves behind that someone could see.
struct Outcome {
    RunResult run;
    std::vector<std::pair<std::string, std::string>> files;  // name and bytes, in name order
};

using Setup = void (*)(const std::string& folder);

// Runs program on a file of the given bytes in folder, then empties the folder again: a fresh
// folder for each of thousands of runs would cost more than the runs.
Outcome run_in(const std::string& folder, const std::string& program, const std::string& bytes,
               const std::vector<std::string>& arguments, Setup setup)
{
    write_file(folder + "/f.txt", bytes);
    if (setup != nullptr)
        setup(folder);
    Outcome outcome{run_program(program, arguments, folder), {}};
    for (const std::string& left : folder_names(folder)) {
        std::string path = folder;
        path += '/';
        path += left;
        struct stat status;
        const bool regular = lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
        outcome.files.emplace_back(left, regular ? read_file(path) : std::string("(not a file)"));
        if (S_ISDIR(status.st_mode))
            rmdir(path.c_str());
        else
            unlink(path.c_str());
    }
    return outcome;
}

// The first difference, described; empty when there is none.
std::string difference(const Outcome& reference, const Outcome& tried)
{
    if (reference.run.exit_status != tried.run.exit_status)
        return "exit status " + std::to_string(reference.run.exit_status) + " became " +
               std::to_string(tried.run.exit_status);
    if (reference.run.standard_output != tried.run.standard_output)
        return "report '" + reference.run.standard_output + "' became '" + tried.run.standard_output + "'";
    if (reference.run.standard_error != tried.run.standard_error)
        return "messages differ (" + std::to_string(reference.run.standard_error.size()) + " bytes, then " +
               std::to_string(tried.run.standard_error.size()) + ")";
    if (reference.files.size() != tried.files.size())
        return "files left: " + std::to_string(reference.files.size()) + " became " +
               std::to_string(tried.files.size());
    for (size_t i = 0; i < reference.files.size(); ++i) {
        if (reference.files[i].first != tried.files[i].first)
            return "file " + reference.files[i].first + " became " + tried.files[i].first;
        if (reference.files[i].second != tried.files[i].second)
            return "the bytes of " + reference.files[i].first + " differ";
    }
    return "";
}

// Both programs on one file; a difference fails the test with the case kept for a rerun.
void expect_same(const std::string& what, const std::string& bytes,
                 const std::vector<std::string>& arguments = {"f.txt"}, Setup setup = nullptr)
{
    static const ScratchFolder reference_folder;
    static const ScratchFolder tried_folder;
    const Outcome reference = run_in(reference_folder.path(), reference_binary(), bytes, arguments, setup);
    const Outcome tried = run_in(tried_folder.path(), ZELMOR_BINARY, bytes, arguments, setup);
    const std::string found = difference(reference, tried);
    if (found.empty())
        return;
    const char* base = getenv("TMPDIR");
    const std::string kept = std::string(base != nullptr ? base : "/tmp") + "/zelmor-differential-case.txt";
    write_file(kept, bytes);
    ADD_FAILURE() << what << ": " << found << " (the input is kept in " << kept << ")";
}

class Differential : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (reference_binary() == nullptr)
            GTEST_SKIP() << "ZELMOR_REFERENCE_BINARY names no reference build";
    }
};

// A random file of pieces: each piece is a run of one kind, so that the rare bytes and the line
// lengths that matter come up often.
std::string random_file(std::mt19937& random)
{
    auto below = [&random](unsigned limit) {
        return static_cast<unsigned>(random() % limit);
    };
    static const char* const markers[] = {"[7]",
                                          "[ 12 ]",
                                          "[$1F]",
                                          "[-$10]",
                                          "[x]",
                                          "[",
                                          "[]",
                                          "[+5]",
                                          "[--5]",
                                          "[1234567]",
                                          "[$FFFFF]",
                                          "[12] text",
                                          "[ ] 5",
                                          "[ -0 ]",
                                          "[\t1]"};
    static const char line_ends[][3] = {"\r\n", "\r", "\n", "\r\n", "\r\n"};
    std::string text;
    const unsigned pieces = below(4) == 0 ? below(200) : below(24);
    for (unsigned piece = 0; piece < pieces; ++piece) {
        switch (below(12)) {
        case 0:
            text += markers[below(sizeof markers / sizeof markers[0])];
            break;
        case 1:
            text += "!";
            break;
        case 2:
            text.append(1 + below(12), ' ');
            break;
        case 3: {
            // Lengths about the limits: 65 and 66, 255 and 256.
            static const unsigned lengths[] = {64, 65, 66, 67, 254, 255, 256, 257, 300};
            text.append(lengths[below(sizeof lengths / sizeof lengths[0])] - below(3),
                        static_cast<char>('a' + below(26)));
            break;
        }
        case 4:
            text += static_cast<char>(below(32));  // a control byte: CR, LF and Ctrl-Z among them
            break;
        case 5:
            text += static_cast<char>(0x80 + below(128));
            break;
        case 6:
            if (below(8) == 0)
                text += '\x1a';
            break;
        case 7:
            // Up to the next 128-byte edge, so that a line end falls across it.
            text.append(text_block - 1 - text.size() % text_block, 'e');
            break;
        default:
            for (unsigned n = below(20); n > 0; --n)
                text += static_cast<char>(' ' + below(95));
            text += line_ends[below(sizeof line_ends / sizeof line_ends[0])];
            break;
        }
    }
    return text;
}

TEST_F(Differential, RandomFilesGiveTheSameOutcome)
{
    std::mt19937 random(random_seed);
    for (unsigned n = 0, count = random_file_count(); n < count; ++n) {
        const std::string bytes = random_file(random);
        expect_same("random file " + std::to_string(n), bytes);
        if (HasFailure())
            return;
    }
}

// --check and --fix with this build against a normal run of it: the check lists the file exactly
// when the run changes its bytes, the fix makes the run's bytes and lists it then, leaving a file
// the run would not change as it was, and both give the run's warnings, each named. Gives the
// run's result.
std::string expect_check_agrees(const std::string& what, const std::string& bytes)
{
    static const ScratchFolder folder;
    write_file(folder / "f.txt", bytes);
    write_file(folder / "fixed.txt", bytes);
    struct stat before {};
    stat((folder / "fixed.txt").c_str(), &before);
    const RunResult check = run_program(ZELMOR_BINARY, {"--check", "f.txt"}, folder.path());
    EXPECT_EQ(read_file(folder / "f.txt"), bytes) << what << ": the check changed the file";
    const RunResult fix = run_program(ZELMOR_BINARY, {"--fix", "fixed.txt"}, folder.path());
    const RunResult run = run_program(ZELMOR_BINARY, {"f.txt"}, folder.path());
    EXPECT_EQ(run.exit_status, 0) << what;
    std::string result = read_file(folder / "f.txt");
    const bool changed = result != bytes;
    EXPECT_EQ(check.exit_status, changed ? 1 : 0) << what;
    EXPECT_EQ(check.standard_output, changed ? "f.txt\n" : "") << what;
    EXPECT_EQ(check.standard_error, named_warnings("f.txt", run.standard_error)) << what;
    EXPECT_EQ(read_file(folder / "fixed.txt"), result) << what;
    EXPECT_EQ(fix.exit_status, 0) << what;
    EXPECT_EQ(fix.standard_output, changed ? "fixed.txt\n" : "") << what;
    EXPECT_EQ(fix.standard_error, named_warnings("fixed.txt", run.standard_error)) << what;
    struct stat after {};
    stat((folder / "fixed.txt").c_str(), &after);
    EXPECT_EQ(after.st_ino == before.st_ino, !changed) << what << ": replaced exactly when changed";
    return result;
}

TEST(CheckAgreesWithARun, OnRandomFilesAndTheLargeFile)
{
    std::mt19937 random(random_seed);
    for (unsigned n = 0, count = random_file_count(); n < count; ++n) {
        // A run's result is what the check must find normalised, most random files being far from it.
        const std::string result = expect_check_agrees("random file " + std::to_string(n), random_file(random));
        expect_check_agrees("random file " + std::to_string(n) + " once normalised", result);
        if (HasFailure())
            return;
    }
    const char* large = getenv("ZELMOR_DIFFERENTIAL_LARGE_FILE");
    if (large == nullptr)
        return;
    // Its result, the same over all its length, and the result with one blank before its last
    // line end, a difference only at its end.
    const std::string result = expect_check_agrees("the large file", read_file(large));
    expect_check_agrees("the large file once normalised", result);
    expect_check_agrees("the large file with a blank at its end", result.substr(0, result.size() - 2) + " \r\n");
}

TEST_F(Differential, EdgeFilesGiveTheSameOutcome)
{
    std::vector<std::pair<std::string, std::string>> cases = {
        {"empty", ""},
        {"a Ctrl-Z alone", "\x1a"},
        {"a 70,000-byte line", std::string(70000, 'x') + "\r\nafter\r\n"},
        {"a 70,000-byte comment", "!" + std::string(69999, 'x') + "\r\n"},
        {"a 70,000-byte line of blanks", std::string(70000, ' ') + "\r\nafter"},
        {"lone LF ends", "one\ntwo  \n\nthree"},
        {"lone CR ends", "one\rtwo\r\r\n"},
        {"text after a Ctrl-Z",
         "kept\r\n\x1a"
         "dropped\r\n"},
        {"control bytes kept", std::string("a\x01\x02\x09\x0b\x0c\x1b\x7f\xff z\r\n")},
    };
    for (size_t offset = text_block - 3; offset <= text_block + 1; ++offset)
        cases.push_back({"CR LF at " + std::to_string(offset), std::string(offset, 'c') + "\r\nnext\r\n"});
    for (size_t offset = 2 * text_block - 3; offset <= 2 * text_block + 1; ++offset)
        cases.push_back({"CR then LF past the 2nd edge at " + std::to_string(offset),
                         "short\r\n" + std::string(offset - 7, 'c') + "\r\nnext"});
    std::string all_markers;
    for (const MarkerRow& row : section_marker_rows())
        all_markers += row.line + "\r\n";
    cases.push_back({"every marker spelling", all_markers});
    std::string many_warnings;
    for (int i = 0; i < 3000; ++i)
        many_warnings += (i % 3 == 0 ? std::string(80, 'w') : "line " + std::to_string(i)) + "\r\n";
    cases.push_back({"warnings past a screen and the log's batch", many_warnings});
    for (const auto& [what, bytes] : cases)
        expect_same(what, bytes);
}

TEST_F(Differential, StopsAndRefusalsGiveTheSameOutcome)
{
    const std::string text = "one\r\n" + std::string(70, 'l') + "\r\n[ 2 ]\r\n";
    expect_same("a missing file", text, {"absent.txt"});
    expect_same("no argument", text, {});
    expect_same("the temporary file's own name", text, {"~ZELMOR~.TMP"});
    expect_same("a read-only file", text, {"f.txt"}, [](const std::string& folder) {
        chmod((folder + "/f.txt").c_str(), 0444);
    });
    expect_same("a directory in the temporary file's place", text, {"f.txt"}, [](const std::string& folder) {
        mkdir((folder + "/~ZELMOR~.TMP").c_str(), 0755);
    });
    expect_same(
        "a directory named", text, {"sub"}, [](const std::string& folder) { mkdir((folder + "/sub").c_str(), 0755); });
}

TEST_F(Differential, TheLargeFileGivesTheSameOutcome)
{
    const char* large = getenv("ZELMOR_DIFFERENTIAL_LARGE_FILE");
    if (large == nullptr)
        GTEST_SKIP() << "ZELMOR_DIFFERENTIAL_LARGE_FILE names no large file";
    expect_same("the large file", read_file(large));
}

}
