// The program on a pseudo-terminal of the test's own, which answers the cursor question late or
// never, or is never read at all. Parts: the terminal and its run; the cursor question; output
// that the terminal never takes.
#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/scratch_folder.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

const std::string question = "\x1B[6n";
const std::string long_line(70, 'x');
constexpr auto longest_run = std::chrono::seconds(30);

enum class Reading : uint8_t { read, never_read };
// once: the answer, typed once; flood: bytes typed without end from the question on.
enum class Answering : uint8_t { once, flood };

struct OwnRun {
    int exit_status = -1;
    milliseconds after_question{0};  // from the first question seen to the run's end
    std::string output;
    std::string input_left;  // bytes the terminal still held for a reader after the run
};

// Runs the program with the pty as its controlling terminal and standard streams. An answer to a
// cursor question is typed answer_delay after the question is seen (never when negative); keys
// typed_first are typed as soon as it is seen. A flood is typed as fast as the terminal takes it.
class OwnTerminal {
public:
    OwnTerminal()
    {
        struct winsize size {};
        size.ws_col = 80;
        size.ws_row = 24;
        EXPECT_EQ(openpty(&master_, &terminal_, nullptr, nullptr, &size), 0);
    }
    ~OwnTerminal()
    {
        close(master_);
        close(terminal_);
    }
    OwnTerminal(const OwnTerminal&) = delete;
    OwnTerminal& operator=(const OwnTerminal&) = delete;

    pid_t start(const std::string& folder, const std::string& argument)
    {
        return start_words(folder, {ZELMOR_BINARY, argument});
    }

    // The same with every read of the file slowed: a run that lasts, however fast the machine.
    pid_t start_slowed(const std::string& folder, const std::string& argument)
    {
        return start_words(folder, {ZELMOR_INJECTION_BINARY, "read@" + argument + ":1:slow", "report.txt", argument});
    }

    OwnRun finish(Reading reading, milliseconds answer_delay, const std::string& typed_first = "",
                  Answering answering = Answering::once)
    {
        OwnRun run;
        const auto deadline = Clock::now() + longest_run;
        Clock::time_point answer_at = Clock::time_point::max();
        Clock::time_point first_question = Clock::time_point::max();
        std::atomic<bool> flooding_done{false};
        std::thread flooder;
        size_t questions_answered = 0;
        int status = 0;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                ADD_FAILURE() << "the run did not end";
                return run;
            }
            if (reading == Reading::read)
                read_output(run.output, 1);
            else
                std::this_thread::sleep_for(milliseconds(1));
            size_t asked = 0;
            for (size_t at = run.output.find(question); at != std::string::npos; at = run.output.find(question, at + 1))
                ++asked;
            if (asked > 0 && first_question == Clock::time_point::max())
                first_question = Clock::now();
            if (asked > 0 && answering == Answering::flood && !flooder.joinable())
                flooder = std::thread([&] { flood_until(flooding_done); });
            if (answering == Answering::flood)
                continue;
            if (asked > questions_answered && answer_at == Clock::time_point::max() && answer_delay.count() >= 0) {
                answer_at = Clock::now() + answer_delay;
                EXPECT_EQ(write(master_, typed_first.data(), typed_first.size()),
                          static_cast<ssize_t>(typed_first.size()));
            }
            if (Clock::now() >= answer_at) {
                const std::string answer = "\x1B[5;1R";
                EXPECT_EQ(write(master_, answer.data(), answer.size()), static_cast<ssize_t>(answer.size()));
                ++questions_answered;
                answer_at = Clock::time_point::max();
            }
        }
        if (first_question != Clock::time_point::max())
            run.after_question = std::chrono::duration_cast<milliseconds>(Clock::now() - first_question);
        flooding_done = true;
        if (flooder.joinable())
            flooder.join();
        while (read_output(run.output, 50)) {
        }
        run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        // Whatever waits in the terminal's input, line or not.
        struct termios raw;
        tcgetattr(terminal_, &raw);
        cfmakeraw(&raw);
        raw.c_cc[VMIN] = 0;
        raw.c_cc[VTIME] = 0;
        tcsetattr(terminal_, TCSANOW, &raw);
        char byte;
        while (read(terminal_, &byte, 1) == 1)
            run.input_left += byte;
        return run;
    }

private:
    // Runs the program the first word names, with the others as its words, on the terminal.
    pid_t start_words(const std::string& folder, const std::vector<std::string>& words)
    {
        // Made before the child starts, which allocates nothing.
        std::vector<char*> arguments;
        arguments.reserve(words.size() + 1);
        for (const std::string& word : words)
            arguments.push_back(const_cast<char*>(word.c_str()));
        arguments.push_back(nullptr);
        pid_ = start_child([&] {
            setsid();
            ioctl(terminal_, TIOCSCTTY, 0);
            for (int fd = 0; fd <= 2; ++fd)
                dup2(terminal_, fd);
            close(master_);
            setenv("TERM", "xterm", 1);
            setenv("LC_ALL", "C.UTF-8", 1);
            if (chdir(folder.c_str()) != 0)
                _exit(126);
            execv(arguments[0], arguments.data());
        });
        return pid_;
    }

    // Types bytes as fast as the terminal takes them, each write a start of an answer that never ends.
    void flood_until(const std::atomic<bool>& done)
    {
        std::string flood = "\x1B[";
        flood.append(65534, '7');
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        while (!done) {
            pollfd room{master_, POLLOUT, 0};
            if (poll(&room, 1, 10) == 1 && write(master_, flood.data(), flood.size()) < 0 && errno != EAGAIN)
                return;
        }
    }

    bool read_output(std::string& output, int wait_ms)
    {
        pollfd ready{master_, POLLIN, 0};
        if (poll(&ready, 1, wait_ms) <= 0)
            return false;
        char chunk[4096];
        const ssize_t got = read(master_, chunk, sizeof chunk);
        if (got <= 0)
            return false;
        output.append(chunk, static_cast<size_t>(got));
        return true;
    }

    int master_ = -1;
    int terminal_ = -1;
    pid_t pid_ = -1;
};

// Whether the system lets a program type into its own terminal (TIOCSTI), as it does unless
// dev.tty.legacy_tiocsti is 0 for a user without CAP_SYS_ADMIN.
bool can_type_into_own_terminal()
{
    const std::string setting = "/proc/sys/dev/tty/legacy_tiocsti";
    return !file_exists_at(setting) || read_file(setting) != "0\n" || running_as_root();
}

size_t count_of(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The terminal is asked only for a message written before any clear, and a late answer is read
// away, not left for the shell.
TEST(OwnTerminal, AskedOnlyWhenNeededAndAnswersNeverLeftOver)
{
    struct Case {
        const char* name;
        std::string argument;
        milliseconds answer_delay;
        size_t questions;
        std::string shown;   // the last word of its message
        std::string placed;  // what puts the cursor for it: at the answer, or on a fresh line
        std::string typed;   // while the answer is awaited, left for the next reader
    };
    const std::string fresh_line = "\x1B[24;1H\x1B"
                                   "D";
    const std::string at_answer = "\x1B[5;1H";
    const std::vector<Case> cases = {
        {"a run with a clear asks nothing", "f.txt", milliseconds(-1), 0, "long", ""},
        {"never answered", "nofile", milliseconds(-1), 1, "nofile", fresh_line},
        {"answered at once", "nofile", milliseconds(0), 1, "nofile", at_answer},
        {"answered late", "nofile", milliseconds(300), 1, "nofile", fresh_line},
        {"keys typed before the answer", "nofile", milliseconds(100), 1, "nofile", at_answer, "ls"},
    };
    for (const Case& run_case : cases) {
        SCOPED_TRACE(run_case.name);
        ScratchFolder folder;
        write_file(folder / "f.txt", "keep\r\n" + long_line + "\r\n");
        OwnTerminal terminal;
        terminal.start(folder.path(), run_case.argument);
        const OwnRun run = terminal.finish(Reading::read, run_case.answer_delay, run_case.typed);
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(count_of(run.output, question), run_case.questions);
        EXPECT_NE(run.output.find(run_case.shown), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(run_case.placed), std::string::npos) << run.output;
        if (run_case.typed.empty() || can_type_into_own_terminal())
            EXPECT_EQ(run.input_left, run_case.typed);
        EXPECT_EQ(run.output.find("5;1R"), std::string::npos) << "the answer was echoed";
    }
}

// However many bytes come while the answer is awaited, the run waits its short while and no more.
TEST(OwnTerminal, FloodOfBytesDoesNotHoldTheRun)
{
    ScratchFolder folder;
    OwnTerminal terminal;
    terminal.start(folder.path(), "nofile");
    const OwnRun run = terminal.finish(Reading::read, milliseconds(0), "", Answering::flood);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_NE(run.output.find("nofile"), std::string::npos) << run.output;
    EXPECT_LT(run.after_question, milliseconds(2000)) << "the flood held the run";
}

// A name's control codes reach the terminal as the glyphs for them: no bell rings, and neither a
// backspace nor a CR or an LF moves the cursor over the message.
TEST(OwnTerminal, NameReachesItAsGlyphs)
{
    ScratchFolder folder;
    OwnTerminal terminal;
    terminal.start(folder.path(),
                   "a\x07"
                   "b\x08"
                   "c\rd\ne");
    const OwnRun run = terminal.finish(Reading::read, milliseconds(0));
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_NE(run.output.find("a\u2022b\u25D8c\u266Ad\u25D9e"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find_first_of("\x07\x08"), std::string::npos) << run.output;
}

// A terminal that takes no more output does not keep the run from ending in its orderly way at a
// termination request or a break.
TEST(OwnTerminal, BlockedOutputStillEndsOnRequest)
{
    for (int signal_number : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal_number);
        ScratchFolder folder;
        std::string text;
        for (int i = 0; i < 20000; ++i)
            text += long_line + "\r\nkeep \r\n";
        write_file(folder / "f.txt", text);
        OwnTerminal terminal;
        const pid_t pid = terminal.start_slowed(folder.path(), "f.txt");
        std::this_thread::sleep_for(milliseconds(300));
        kill(pid, signal_number);
        const OwnRun run = terminal.finish(Reading::never_read, milliseconds(-1));
        EXPECT_EQ(run.exit_status, 255);
        EXPECT_EQ(read_file(folder / "f.txt"), text);
    }
}

}
