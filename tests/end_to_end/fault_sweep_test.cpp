// Every host call of a run made to fail in turn, at every turn, with each reason that call can
// give, transfer less, or be interrupted, and every call met by each caught signal; after each the
// promise is checked: the file holds exactly its original bytes or the complete result under its
// own name, a temporary file is left only beside an unchanged input and holds a beginning of the
// result, exit 0 only with the complete result, every other end its report and code, nothing
// hangs and nothing dies by a signal once the program's handlers are in place.
//
// Parts: the faults each call can meet; the fixtures; what one run left; the checks; the sweep.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "injection/injected_calls.h"
#include "support/access_acl.h"
#include "support/run_program.h"
#include "support/scratch_folder.h"

namespace {

struct CallFaults {
    const char* call;
    std::vector<const char*> faults;
};

// Each entry of the host's call table with the reasons for failure it can give.
const CallFaults call_faults[] = {
    {"open", {"EACCES", "EIO", "ENOMEM", "EINTR"}},
    {"openat", {"EACCES", "EIO", "ENOSPC", "EROFS", "ENOMEM", "EINTR"}},
    {"read", {"EIO", "ENOMEM", "EINTR", "short"}},
    {"write", {"EIO", "ENOSPC", "EDQUOT", "EINTR", "short"}},
    {"close", {"EIO", "ENOSPC", "EINTR"}},
    {"fsync", {"EIO", "ENOSPC", "EROFS", "EINTR"}},
    {"fdatasync", {"EIO", "ENOSPC", "EROFS", "EINTR"}},
    {"sync_file_range", {"EIO", "ENOSPC", "ENOMEM", "EINTR"}},
    {"fadvise", {"EINVAL", "ESPIPE"}},
    {"fcntl", {"EBADF", "ENOMEM", "EINTR"}},
    {"flock", {"ENOLCK", "ENOMEM", "EINTR"}},
    {"fstatat", {"EIO", "EACCES", "ENOMEM", "EINTR"}},
    {"fstat", {"EIO", "ENOMEM", "EINTR"}},
    {"faccessat", {"EIO", "EACCES", "EROFS", "ENOMEM", "EINTR"}},
    {"renameat2", {"EIO", "ENOSPC", "EROFS", "EACCES", "EINTR"}},
    {"unlinkat", {"EIO", "EROFS", "EACCES", "EINTR"}},
    {"fchown", {"EIO", "EROFS", "EPERM", "EINTR"}},
    {"fchmod", {"EIO", "EROFS", "EPERM", "EINTR"}},
    {"fgetxattr", {"EIO", "ENOMEM", "EINTR"}},
    {"fsetxattr", {"EIO", "ENOSPC", "EROFS", "EPERM", "EINTR"}},
    {"fremovexattr", {"EIO", "EROFS", "EPERM", "EINTR"}},
    {"realpath", {"EIO", "EACCES", "ENOMEM"}},
    {"linkat", {"EIO", "ENOSPC", "EROFS", "EACCES", "EINTR"}},
    {"dup3", {"EBADF", "EINTR"}},
    {"syncfs", {"EIO", "ENOSPC", "EINTR"}},
};

const char* const signal_names[] = {"SIGINT", "SIGTERM", "SIGHUP"};

// A leftover is removed and an access ACL copied only where there is one (FileWithAnAclBesideALeftover);
// a file replaced by another run is opened again, and a folder that may not be read synced with
// its file system, only there.
const std::set<std::string> calls_outside_the_flow = {"unlinkat", "fsetxattr", "dup3", "syncfs"};

struct Fixture {
    std::string input;
    std::string result;
    bool through_link;      // named on the command line by a link to it
    bool leftover = false;  // an empty temporary file of an earlier run lies beside it
    bool with_acl = false;  // it has an access ACL
};

const std::string long_line(70, 'x');
// Any user: the ACL only needs an entry of its own.
constexpr uid_t denied_user = 61000;

Fixture small_file()
{
    return {"! comment\r\nvalue   \r\n" + long_line + "\r\n[ 3 ]\r\nlast", "value\r\n[3]\r\nlast\r\n", false};
}

// Well over a megabyte, so the result is written in several 256 KiB transfers and its write-back is
// started during the pass.
Fixture many_buffers()
{
    Fixture fixture{long_line + "\r\n", "", false};
    for (int i = 0; i < 30000; ++i) {
        const std::string line = "entry " + std::to_string(i) + std::string(30, '.');
        fixture.input += line + "   \r\n";
        fixture.result += line + "\r\n";
    }
    return fixture;
}

enum class Ending : uint8_t { completed, not_located, stopped, broken, killed };

const char* const ending_names[] = {"completed", "not located", "stopped", "broken", "killed"};

struct Injection {
    std::string call;
    long turn;
    std::string fault;
    bool in_start_up = false;  // before the program's handlers are in place
    std::string target;
};

// What one run left, and whether it kept the promise (failures are added to the test's).
class RunCheck {
public:
    RunCheck(const Fixture& fixture, const Injection& injection, const RunResult& run, const ScratchFolder& folder,
             const std::string& report)
        : fixture_(fixture), injection_(injection), run_(run),
          what_(injection.call + ":" + std::to_string(injection.turn) + ":" + injection.fault)
    {
        left_ = read_file(folder / "f.txt");
        temporary_left_ = file_exists_at(folder / "~ZELMOR~.TMP");
        temporary_ = temporary_left_ ? read_file(folder / "~ZELMOR~.TMP") : "";
        fired_ = report.rfind("fired ", 0) == 0 && report.find('\n') == report.size() - 1;
        std::istringstream words(report);
        std::string fired_word, phase, call;
        words >> fired_word >> phase >> call >> injection_.target;
        injection_.in_start_up = phase == "start";
        fired_ = fired_ && (injection.call == "any" || call == injection::table_name(injection.call));
        names_ = folder_names(folder.path());
        if (fixture.through_link) {
            struct stat status;
            link_kept_ = lstat((folder / "link.txt").c_str(), &status) == 0 && S_ISLNK(status.st_mode);
        }
    }

    Ending ending() const
    {
        if (run_.exit_status < 0)
            return Ending::killed;
        if (run_.exit_status == 0)
            return run_.standard_error.rfind("Could not locate ", 0) == 0 ? Ending::not_located : Ending::completed;
        return run_.exit_status == 255 ? Ending::broken : Ending::stopped;
    }

    const Injection& injection() const { return injection_; }

    // The promise, whatever the fault.
    void check_promise() const
    {
        SCOPED_TRACE(what_);
        EXPECT_TRUE(fired_) << "the injection never fired";
        EXPECT_TRUE(left_ == fixture_.input || left_ == fixture_.result) << "the file holds neither";
        if (fixture_.through_link)
            EXPECT_TRUE(link_kept_) << "the link named on the command line is gone";
        const std::size_t names = 1 + (temporary_left_ ? 1 : 0) + (fixture_.through_link ? 1 : 0);
        EXPECT_EQ(names_.size(), names) << "a file is missing or one too many is left";
        if (temporary_left_) {
            EXPECT_EQ(left_, fixture_.input) << "a temporary file beside a changed input";
            EXPECT_EQ(fixture_.result.compare(0, temporary_.size(), temporary_), 0)
                << "the temporary file holds no beginning of the result";
        }
        // A write to standard output that fails loses a piece of the report, as it may.
        const bool report_written = injection_.call != "write" || injection_.target != "standard";
        switch (ending()) {
        case Ending::completed:
            EXPECT_EQ(left_, fixture_.result) << "exit 0 without the result";
            EXPECT_FALSE(temporary_left_);
            EXPECT_EQ(run_.standard_output, "");
            break;
        case Ending::not_located:
            EXPECT_EQ(left_, fixture_.input) << "a file that could not be located was changed";
            EXPECT_EQ(temporary_left_, fixture_.leftover);
            EXPECT_EQ(run_.standard_output, "");
            break;
        case Ending::stopped:
            if (report_written)
                EXPECT_EQ(run_.standard_output, report_for(run_.exit_status)) << "the report and the code differ";
            break;
        case Ending::broken:
            EXPECT_EQ(run_.standard_output, "");
            if (temporary_left_ && temporary_ != fixture_.result)
                EXPECT_EQ(temporary_.size() % 128, 0u) << "a break leaves whole blocks";
            break;
        case Ending::killed:
            EXPECT_TRUE(injection_.in_start_up && is_signal(injection_.fault)) << "died by a signal";
            EXPECT_EQ(left_, fixture_.input);
            EXPECT_EQ(temporary_left_, fixture_.leftover);
            break;
        }
    }

    const std::string& standard_error() const { return run_.standard_error; }

private:
    static bool is_signal(const std::string& fault) { return fault.rfind("SIG", 0) == 0; }

    // The report for a code, its location whatever it is.
    std::string report_for(int code) const
    {
        const std::string& out = run_.standard_output;
        char start[32];
        snprintf(start, sizeof start, "Runtime error %03d at ", code);
        if (out.rfind(start, 0) != 0 || out.size() != strlen(start) + 12)
            return "a report for " + std::to_string(code);
        return out;
    }

    const Fixture& fixture_;
    Injection injection_;
    RunResult run_;
    std::string what_;
    std::string left_;
    bool temporary_left_ = false;
    std::string temporary_;
    bool fired_ = false;
    bool link_kept_ = true;
    std::vector<std::string> names_;
};

struct Tally {
    int calls = 0;
    int injections = 0;
    std::map<std::string, int> endings;
};

class FaultSweep {
public:
    explicit FaultSweep(const Fixture& fixture) : fixture_(fixture) {}

    RunResult run(const std::string& plan, std::string& report) const
    {
        ScratchFolder folder;
        ScratchFolder reports;
        write_file(folder / "f.txt", fixture_.input);
        if (fixture_.leftover)
            write_file(folder / "~ZELMOR~.TMP", "");
        if (fixture_.with_acl)
            EXPECT_TRUE(deny_by_acl(folder / "f.txt", denied_user));
        std::string word = "f.txt";
        if (fixture_.through_link) {
            symlink("f.txt", (folder / "link.txt").c_str());
            word = "link.txt";
        }
        RunResult result = run_injected(plan, reports / "report", {word}, folder.path());
        report = file_exists_at(reports / "report") ? read_file(reports / "report") : "";
        last_check_ = std::make_unique<RunCheck>(
            fixture_, Injection{plan_call_, plan_turn_, plan_fault_}, result, folder, report);
        return result;
    }

    // One injection, checked against the promise and against what its kind of fault demands.
    void inject(const std::string& call, long turn, const std::string& fault)
    {
        plan_call_ = call;
        plan_turn_ = turn;
        plan_fault_ = fault;
        std::string report;
        const RunResult result = run(call + ":" + std::to_string(turn) + ":" + fault, report);
        const RunCheck& check = *last_check_;
        check.check_promise();
        const Ending ending = check.ending();
        ++tally_.injections;
        ++tally_.endings[ending_names[static_cast<int>(ending)]];
        SCOPED_TRACE(call + ":" + std::to_string(turn) + ":" + fault + " on " + check.injection().target);
        if (injection::table_name(call) == "fadvise") {
            EXPECT_EQ(ending, Ending::completed) << "advice refused changes nothing";
            EXPECT_EQ(result.standard_error, normal_error_) << "nothing is lost from the log";
        } else if (fault == "EINTR" || fault == "short") {
            EXPECT_EQ(ending, Ending::completed) << "an interrupted or short call is survived";
            EXPECT_EQ(result.standard_error, normal_error_) << "nothing is lost from the log";
        } else if (fault.rfind("SIG", 0) == 0) {
            if (!check.injection().in_start_up)
                EXPECT_EQ(ending, Ending::broken) << "a signal during the run ends it with 255";
        } else if (must_fail(call, fault, check.injection().target)) {
            EXPECT_TRUE(ending == Ending::stopped || ending == Ending::not_located) << "a failed call went unnoticed";
        }
    }

    void sweep()
    {
        std::string report;
        plan_call_ = "count";
        const RunResult normal = run("count", report);
        ASSERT_EQ(normal.exit_status, 0) << normal.standard_output;
        normal_error_ = normal.standard_error;
        std::map<std::string, long> turns;
        long all_calls = 0;
        std::istringstream lines(report);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::string phase, call;
            words >> phase >> call;
            // A signal before a helper's call would land wherever the flow then is: only the
            // flow's calls meet the signals.
            if (phase == "helper") {
                ++turns[injection::helper_call_prefix + call];
            } else {
                ++turns[call];
                ++all_calls;
            }
        }
        tally_.calls = static_cast<int>(all_calls);
        for (const CallFaults& entry : call_faults) {
            for (const std::string& call : {std::string(entry.call), injection::helper_call_prefix + entry.call}) {
                if (turns.count(call) == 0)
                    continue;
                swept_.insert(entry.call);
                for (long turn = 1; turn <= turns[call]; ++turn)
                    for (const char* fault : entry.faults)
                        inject(call, turn, fault);
            }
        }
        for (long turn = 1; turn <= all_calls; ++turn)
            for (const char* signal_name : signal_names)
                inject("any", turn, signal_name);
        for (const auto& [call, count] : turns)
            EXPECT_TRUE(swept_.count(injection::table_name(call)) == 1) << call << " is made but has no faults to meet";
    }

    const Tally& tally() const { return tally_; }
    const std::set<std::string>& swept() const { return swept_; }

private:
    // A failure only the standard streams see is dropped, as console output never fails, and an
    // owner the user may not give is no failure.
    static bool must_fail(const std::string& call, const std::string& fault, const std::string& target)
    {
        if (target == "standard")
            return false;
        return !(call == "fchown" && fault == "EPERM");
    }

    Fixture fixture_;
    std::string normal_error_;
    std::string plan_call_;
    long plan_turn_ = 0;
    std::string plan_fault_;
    mutable std::unique_ptr<RunCheck> last_check_;
    Tally tally_;
    std::set<std::string> swept_;
};

std::set<std::string> calls_swept;

void sweep_and_tell(const char* name, const Fixture& fixture, const std::vector<std::string>& must_reach)
{
    FaultSweep sweep(fixture);
    sweep.sweep();
    const Tally& tally = sweep.tally();
    std::cout << name << ": " << tally.calls << " calls in a run, " << tally.injections << " injections;";
    for (const auto& [ending, count] : tally.endings)
        std::cout << " " << ending << " " << count;
    std::cout << std::endl;
    for (const std::string& call : must_reach)
        EXPECT_EQ(sweep.swept().count(call), 1u) << call << " was never made, so never failed";
}

TEST(FaultSweep, SmallFile)
{
    std::vector<std::string> every_call_in_the_flow;
    for (const CallFaults& entry : call_faults) {
        if (calls_outside_the_flow.count(entry.call) == 0 && std::string(entry.call) != "realpath" &&
            std::string(entry.call) != "sync_file_range" && std::string(entry.call) != "fdatasync" &&
            std::string(entry.call) != "fadvise")
            every_call_in_the_flow.push_back(entry.call);
    }
    sweep_and_tell("small file", small_file(), every_call_in_the_flow);
}

TEST(FaultSweep, ManyBuffers)
{
    sweep_and_tell("many 256 KiB buffers", many_buffers(), {"sync_file_range", "fdatasync", "fadvise"});
}

TEST(FaultSweep, EmptyFile)
{
    sweep_and_tell("empty file", Fixture{"", "", false}, {});
}

TEST(FaultSweep, FileWithAnAclBesideALeftover)
{
    ScratchFolder probe;
    write_file(probe / "f.txt", "");
    if (!deny_by_acl(probe / "f.txt", denied_user))
        GTEST_SKIP() << "the scratch folder's file system keeps no ACLs";
    Fixture fixture = small_file();
    fixture.leftover = true;
    fixture.with_acl = true;
    sweep_and_tell("small file with an ACL beside a leftover", fixture, {"unlinkat", "fsetxattr"});
}

TEST(FaultSweep, FileNamedByALink)
{
    Fixture fixture = small_file();
    fixture.through_link = true;
    sweep_and_tell("small file named by a link", fixture, {"realpath"});
}

}
