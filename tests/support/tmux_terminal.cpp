// A tmux server of the test's own. Parts: helpers (lines, waiting, process states); starting a
// pane with one program or an interactive shell; typing into it; reading what it shows; signals.
#include "support/tmux_terminal.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "support/run_program.h"

namespace {

constexpr const char* session = "zelmor";
constexpr const char* done_channel = "zelmor-run-done";
constexpr const char* prompt_channel = "zelmor-prompt";
constexpr auto poll_interval = std::chrono::milliseconds(1);
// Bounds the polling in wait_until as well as the timeout command in wait_for_channel.
constexpr auto longest_wait = std::chrono::seconds(30);

std::string pane_script()
{
    return std::string(ZELMOR_SOURCE_DIR) + "/tests/support/run_in_pane.sh";
}

std::string trim_right(std::string text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n'))
        text.pop_back();
    return text;
}

// Blank lines inside the text stay as empty strings, so an index into the result is still a row
// number.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line))
        lines.push_back(trim_right(line));
    return lines;
}

// Tests the condition before looking at the clock, so it is tried at least once and a condition
// already met costs no sleep.
template<typename Condition>
bool wait_until(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + longest_wait;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(poll_interval);
    }
    return true;
}

// Gives the state letter from the process's stat line, or '?' when the process is gone. The name
// in brackets may itself hold spaces or brackets, so the search is for the last one: "12 (a) b) T
// 1" gives T.
char process_state(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t end_of_name = text.rfind(')');
    return end_of_name == std::string::npos || end_of_name + 2 >= text.size() ? '?' : text[end_of_name + 2];
}

}

// Only writes the configuration; the server starts in launch. The status line is off because it
// would take one of the rows the test asked for.
TmuxTerminal::TmuxTerminal(int columns, int rows) : columns_(columns), rows_(rows)
{
    write_file(work_ / "tmux.conf",
               "set -g status off\n"
               "set -g escape-time 0\n"
               "set -g remain-on-exit off\n");
}

// Runs before the members are destroyed, so the socket in work_ is still there to reach the server
// by.
TmuxTerminal::~TmuxTerminal()
{
    if (started_)
        tmux({"kill-server"});
}

bool TmuxTerminal::available()
{
    return run_program("/usr/bin/env", {"tmux", "-V"}, "/").exit_status == 0;
}

// A socket and a configuration of its own keep the test apart from a tmux server or settings the
// user already has.
std::vector<std::string> TmuxTerminal::tmux_command(const std::vector<std::string>& words) const
{
    std::vector<std::string> command = {"tmux", "-S", work_ / "socket", "-f", work_ / "tmux.conf"};
    command.insert(command.end(), words.begin(), words.end());
    return command;
}

// The exit status is dropped, so a caller sees a failed command only as missing output.
std::string TmuxTerminal::tmux(const std::vector<std::string>& words) const
{
    return run_program("/usr/bin/env", tmux_command(words), "/").standard_output;
}

// Starts the server with one detached session, whose size comes from -x and -y as no client is
// attached. A failed start leaves started_ unset and returns from this method alone; the caller
// carries on.
void TmuxTerminal::launch(const std::string& folder, const std::vector<std::string>& pane_command)
{
    std::vector<std::string> words = {
        "new-session", "-d", "-s", session, "-x", std::to_string(columns_), "-y", std::to_string(rows_), "-c", folder};
    // Glyphs are written in the locale's character set: UTF-8 unless a test says otherwise.
    words.insert(words.end(), {"env", "LC_ALL=C.UTF-8"});
    words.insert(words.end(), pane_command.begin(), pane_command.end());
    // The server this starts lives on: it must not hold the pipes that run_program reads to their end.
    std::vector<std::string> detached = {"-c", "exec \"$@\" </dev/null >/dev/null 2>&1", "sh"};
    // These words follow "sh", which is $0, and so become the "$@" that the small script executes.
    std::vector<std::string> command = tmux_command(words);
    detached.insert(detached.end(), command.begin(), command.end());
    RunResult run = run_program("/bin/sh", detached, "/");
    ASSERT_EQ(run.exit_status, 0) << "tmux did not start";
    started_ = true;
}

// The pane script is handed the work folder, the channel to signal, the prelude, then the program
// and its arguments. program_pid and finish look in that same folder for the pid, status and left
// files.
void TmuxTerminal::start(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& folder, const std::string& prelude)
{
    std::vector<std::string> words = {"bash", pane_script(), work_.path(), done_channel, prelude, program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    launch(folder, words);
}

void TmuxTerminal::start_zelmor(const std::vector<std::string>& arguments, const std::string& folder,
                                const std::string& prelude)
{
    start(ZELMOR_BINARY, arguments, folder, prelude);
}

// Waits for the pid file on first use and keeps the number; a negative pid_ means it is not known
// yet.
pid_t TmuxTerminal::program_pid()
{
    if (pid_ < 0 && wait_until([&] { return file_exists_at(work_ / "pid"); }))
        pid_ = static_cast<pid_t>(std::stol(read_file(work_ / "pid")));
    return pid_;
}

std::string TmuxTerminal::pane_terminal() const
{
    return trim_right(tmux({"display-message", "-p", "-t", session, "#{pane_tty}"}));
}

struct termios TmuxTerminal::settings() const
{
    struct termios settings {};
    // O_NOCTTY keeps the pane's terminal from becoming the test's own controlling terminal.
    const int fd = open(pane_terminal().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    EXPECT_GE(fd, 0) << "the pane's terminal did not open";
    if (fd >= 0) {
        tcgetattr(fd, &settings);
        close(fd);
    }
    return settings;
}

// Counts the bytes typed but not yet read; a terminal that does not open counts as 0.
size_t TmuxTerminal::input_waiting() const
{
    const int fd = open(pane_terminal().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    int count = 0;
    if (fd >= 0) {
        ioctl(fd, FIONREAD, &count);
        close(fd);
    }
    return static_cast<size_t>(count);
}

// send-keys can return before the bytes arrive, so this waits for the queue to grow: with 2 bytes
// waiting and a count of 3, until it holds 5. The count is in bytes, and a program reading
// meanwhile can keep the queue below that mark.
void TmuxTerminal::type_keys(const std::string& keys, size_t count)
{
    const size_t before = input_waiting();
    tmux({"send-keys", "-t", session, "-l", keys});
    EXPECT_TRUE(wait_until([&] { return input_waiting() >= before + count; })) << "keys never reached the program";
}

// The signal is seen only while it is pending, so the program has to be stopped or blocking
// SIGINT; one that takes it at once may leave nothing to find.
void TmuxTerminal::press_interrupt_key()
{
    tmux({"send-keys", "-t", session, "C-c"});
    EXPECT_TRUE(wait_until([&] { return signal_pending(program_pid(), SIGINT); })) << "no SIGINT came";
}

// wait-for has no time limit itself, so timeout ends it with a nonzero status. tmux remembers a
// signal sent before the wait began, so a quick run is not missed.
bool TmuxTerminal::wait_for_channel(const char* channel) const
{
    std::vector<std::string> command = {"timeout", std::to_string(longest_wait.count())};
    std::vector<std::string> wait = tmux_command({"wait-for", channel});
    command.insert(command.end(), wait.begin(), wait.end());
    return run_program("/usr/bin/env", command, "/").exit_status == 0;
}

// Collects everything once the run has signalled its end, as an earlier capture could show a
// half-drawn screen. Without a status or left file, those fields keep their defaults.
TerminalRun TmuxTerminal::finish()
{
    TerminalRun run;
    EXPECT_TRUE(wait_for_channel(done_channel)) << "the run did not end in time";
    // -e keeps the colour and style sequences, which screen() leaves out.
    run.styled = tmux({"capture-pane", "-p", "-e", "-t", session});
    run.rows = screen();
    run.history = history();
    std::istringstream cursor(tmux({"display-message", "-p", "-t", session, "#{cursor_x} #{cursor_y}"}));
    cursor >> run.cursor_column >> run.cursor_row;
    if (file_exists_at(work_ / "status"))
        run.exit_status = std::stoi(read_file(work_ / "status"));
    if (file_exists_at(work_ / "left"))
        run.keys_left = read_file(work_ / "left");
    return run;
}

std::vector<std::string> TmuxTerminal::screen() const
{
    std::vector<std::string> rows = lines_of(tmux({"capture-pane", "-p", "-t", session}));
    // Pads with empty rows, so every row index below rows_ is valid.
    rows.resize(static_cast<size_t>(rows_));
    return rows;
}

// History lines have negative numbers, -1 being the one just above the screen. With no history
// there is no such line, hence the question about its size first.
std::vector<std::string> TmuxTerminal::history() const
{
    if (trim_right(tmux({"display-message", "-p", "-t", session, "#{history_size}"})) == "0")
        return {};
    return lines_of(tmux({"capture-pane", "-p", "-t", session, "-S", "-", "-E", "-1"}));
}

// Bash runs the prompt command before each prompt. It saves $? first, before another command
// changes it, and renames the finished file into place so a reader never meets half a status. The
// channel is signalled last, when status and screen are both ready.
void TmuxTerminal::start_shell(const std::string& folder)
{
    const std::string results = work_.path();
    // The cursor question is answered once the terminal has drawn all that came before it; echo is
    // off before it is asked, so that the answer never shows.
    const std::string before_prompt = "echo $? > '" + results + "/status.part'; mv '" + results + "/status.part' '" +
                                      results + "/status'; stty -echo; printf '\033[6n'; IFS= read -r -d R -t 10 _; " +
                                      "stty echo; tmux wait-for -S " + prompt_channel;
    launch(folder,
           {"env",
            "PS1=$ ",
            "PROMPT_COMMAND=" + before_prompt,
            "HISTFILE=/dev/null",
            "bash",
            "--norc",
            "--noprofile",
            "-i"});
}

// The shell's first prompt signals too, so wait for it after start_shell; otherwise the first
// run_line would take that signal for its own and return early.
int TmuxTerminal::wait_for_prompt()
{
    EXPECT_TRUE(wait_for_channel(prompt_channel)) << "no prompt came in time";
    return file_exists_at(work_ / "status") ? std::stoi(read_file(work_ / "status")) : -1;
}

int TmuxTerminal::run_line(const std::string& line)
{
    type(line);
    press("Enter");
    return wait_for_prompt();
}

// -l sends the text letter by letter, so "Enter" here is five characters, while press sends it as
// the key.
void TmuxTerminal::type(const std::string& text)
{
    tmux({"send-keys", "-t", session, "-l", text});
}

void TmuxTerminal::press(const std::string& key)
{
    tmux({"send-keys", "-t", session, key});
}

// Searches the history as well, so text that has scrolled off is still found. Rows are compared
// one at a time, so text wrapped over two rows is not.
bool TmuxTerminal::wait_for_text(const std::string& text)
{
    return wait_until([&] {
        std::vector<std::string> rows = history();
        const std::vector<std::string> shown = screen();
        rows.insert(rows.end(), shown.begin(), shown.end());
        for (const std::string& row : rows) {
            if (row.find(text) != std::string::npos)
                return true;
        }
        return false;
    });
}

void stop_process(pid_t pid)
{
    kill(pid, SIGSTOP);
    // kill returns before the stop has taken effect, so the state is watched until it reads T.
    EXPECT_TRUE(wait_until([&] { return process_state(pid) == 'T'; })) << "the program did not stop";
}

void continue_process(pid_t pid)
{
    kill(pid, SIGCONT);
}

// Looks at the signals pending for the thread and those for the whole process, since either may
// hold it. Signal n is bit n - 1 of the hexadecimal mask: SIGINT, 2, is 0x2.
bool signal_pending(pid_t pid, int signal_number)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const unsigned long long bit = 1ULL << (signal_number - 1);
    while (std::getline(status, line)) {
        if (line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0) {
            if ((std::stoull(line.substr(7), nullptr, 16) & bit) != 0)
                return true;
        }
    }
    return false;
}
