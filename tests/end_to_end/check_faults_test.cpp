// zelmor --check under injected faults: a failed step is the normal run's report named for the
// file with status 2, never a verdict, and a break ends it with 255; every call of a check made
// to fail in turn keeps that promise and leaves every file as it was.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/run_program.h"
#include "support/scratch_folder.h"

namespace {

const std::string normalised = "[1]\r\nvalue\r\n";
const std::string would_change = "value  \r\n" + std::string(70, 'L') + "\r\n";

struct Checked {
    RunResult run;
    std::string report;  // the injector's
    bool left_alone;     // every file as it was, and no other
    std::string target;  // what the injected call worked on
};

Checked check_under(const std::string& plan, const std::vector<std::string>& names)
{
    ScratchFolder folder;
    ScratchFolder reports;
    write_file(folder / "good.txt", normalised);
    write_file(folder / "bad.txt", would_change);
    std::vector<std::string> arguments = {"--check"};
    arguments.insert(arguments.end(), names.begin(), names.end());
    Checked checked{run_injected(plan, reports / "report", arguments, folder.path()), "", false, ""};
    checked.report = file_exists_at(reports / "report") ? read_file(reports / "report") : "";
    checked.left_alone = read_file(folder / "good.txt") == normalised &&
                         read_file(folder / "bad.txt") == would_change && folder_names(folder.path()).size() == 2;
    std::istringstream words(checked.report);
    std::string fired, phase, call;
    words >> fired >> phase >> call >> checked.target;
    return checked;
}

// A list that a reader holds up, which never reads it: a break still ends the check with 255.
TEST(CheckFaults, ABreakEndsAListThatIsHeldUp)
{
    for (int signal_number : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal_number);
        ScratchFolder folder;
        const std::string name(200, 'n');
        write_file(folder / name, would_change);
        int list[2];
        ASSERT_EQ(pipe(list), 0);
        const pid_t child = start_child([&] {
            dup2(list[1], STDOUT_FILENO);
            close(list[0]);
            close(list[1]);
            const int null_output = open("/dev/null", O_WRONLY);
            dup2(null_output, STDERR_FILENO);
            alarm(30);
            if (chdir(folder.path().c_str()) != 0)
                _exit(126);
            // More names than a pipe holds.
            std::vector<char*> argv = {const_cast<char*>(ZELMOR_BINARY), const_cast<char*>("--check")};
            for (int i = 0; i < 1000; ++i)
                argv.push_back(const_cast<char*>(name.c_str()));
            argv.push_back(nullptr);
            execv(ZELMOR_BINARY, argv.data());
        });
        close(list[1]);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        kill(child, signal_number);
        const ChildEnd end = wait_for_child(child);
        close(list[0]);
        EXPECT_EQ(end.exit_status, 255);
        EXPECT_EQ(read_file(folder / name), would_change);
    }
}

// The report a normal run stops with (on standard output, ended by CR LF) is the check's message,
// after the name.
TEST(CheckFaults, AFailedStepIsTheNormalRunsReportNamed)
{
    for (const char* plan : {"openat@bad.txt:2:EACCES", "read@bad.txt:1:EIO", "read@bad.txt:1:ENOMEM"}) {
        ScratchFolder folder;
        ScratchFolder reports;
        write_file(folder / "bad.txt", would_change);
        const RunResult normal = run_injected(plan, reports / "report", {"bad.txt"}, folder.path());
        ASSERT_EQ(normal.standard_output.rfind("Runtime error ", 0), 0u) << plan;
        const Checked check = check_under(plan, {"bad.txt"});
        EXPECT_EQ(check.run.exit_status, 2) << plan;
        EXPECT_EQ(check.run.standard_output, "") << plan;
        std::string named = "bad.txt: " + normal.standard_output;
        named.replace(named.size() - 2, 2, "\n");
        EXPECT_EQ(check.run.standard_error, named) << plan;
        EXPECT_TRUE(check.left_alone) << plan;
    }
}

// One turn of a call in the run, and the file it works on.
struct Turn {
    std::string call;
    long turn;
    std::string target;
    std::string file;  // the file being checked when it is made
};

// Every call the check makes once it runs, each failed at every turn, interrupted, shortened, and
// met by each caught signal.
TEST(CheckFaults, EveryFailedCallIsToldAndNothingIsChanged)
{
    const std::vector<std::string> names = {"good.txt", "bad.txt"};
    const Checked unfaulted = check_under("count", names);
    ASSERT_EQ(unfaulted.run.exit_status, 1);
    ASSERT_EQ(unfaulted.run.standard_output, "bad.txt\n");
    std::vector<Turn> turns;
    std::map<std::string, long> made;
    long all_calls = 0;
    std::vector<long> any_turns;
    std::istringstream lines(unfaulted.report);
    std::string file = names.front();
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string phase, call, target;
        words >> phase >> call >> target;
        ++all_calls;
        const long turn = ++made[call];
        if (phase != "run")
            continue;
        // Each file's calls begin with a look at its name; the folder's are made for it.
        if (target != "folder" && target != "standard")
            file = target;
        turns.push_back({call, turn, target, file});
        any_turns.push_back(all_calls);
    }
    ASSERT_FALSE(turns.empty());

    int injections = 0;
    for (const Turn& turn : turns) {
        std::vector<std::string> faults = {"EIO", "ENOMEM", "EINTR"};
        if (turn.call == "read" || turn.call == "write")
            faults.push_back("short");
        for (const std::string& fault : faults) {
            const std::string plan = turn.call + ":" + std::to_string(turn.turn) + ":" + fault;
            const Checked check = check_under(plan, names);
            ++injections;
            SCOPED_TRACE(plan + " on " + turn.target);
            EXPECT_EQ(check.report.rfind("fired ", 0), 0u) << "the fault was never injected";
            EXPECT_TRUE(check.left_alone);
            if (fault == "EINTR" || fault == "short") {
                EXPECT_EQ(check.run.exit_status, unfaulted.run.exit_status)
                    << "an interrupted or short call is survived";
                EXPECT_EQ(check.run.standard_output, unfaulted.run.standard_output);
                EXPECT_EQ(check.run.standard_error, unfaulted.run.standard_error);
            } else if (turn.target == "standard") {
                // Output that cannot be written is lost; the verdicts stand.
                EXPECT_EQ(check.run.exit_status, unfaulted.run.exit_status);
            } else {
                EXPECT_EQ(check.run.exit_status, 2) << "a failed call went unnoticed";
                const std::string& named = turn.file;
                EXPECT_NE(("\n" + check.run.standard_error).find("\n" + named + ": "), std::string::npos)
                    << "the file is not named: " << check.run.standard_error;
            }
        }
    }
    for (long turn : any_turns) {
        for (const char* signal_name : {"SIGINT", "SIGTERM", "SIGHUP"}) {
            const Checked check = check_under("any:" + std::to_string(turn) + ":" + signal_name, names);
            ++injections;
            EXPECT_EQ(check.run.exit_status, 255) << signal_name << " before call " << turn;
            EXPECT_TRUE(check.left_alone) << signal_name << " before call " << turn;
        }
    }
    std::cout << "check of two files: " << turns.size() << " calls, " << injections << " injections" << std::endl;
}

}
