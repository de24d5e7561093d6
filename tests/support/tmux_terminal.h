#pragma once
#include <sys/types.h>
#include <termios.h>

#include <string>
#include <vector>

#include "support/scratch_folder.h"

// What a terminal showed once a program run in it had ended.
struct TerminalRun {
    int exit_status = -1;              // -1 when the run did not get that far
    std::vector<std::string> rows;     // every row's text, trailing blanks dropped
    std::vector<std::string> history;  // the rows scrolled off its top, oldest first
    std::string styled;                // the same with the colours (SGR) tmux holds for the cells
    int cursor_row = -1;
    int cursor_column = -1;
    std::string keys_left;  // typed ahead and not taken by the program
};

// A real terminal emulator (tmux, a server of its own) of a fixed size, with one pane that runs
// one program. The pane stays open until the terminal has been read, so what it shows is read
// only after everything the program wrote has been drawn.
class TmuxTerminal {
public:
    TmuxTerminal(int columns, int rows);
    ~TmuxTerminal();
    TmuxTerminal(const TmuxTerminal&) = delete;
    TmuxTerminal& operator=(const TmuxTerminal&) = delete;

    static bool available();

    // Starts the program in folder, after the pane has shown prelude (backslash escapes expanded).
    void start(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder,
               const std::string& prelude = "");
    void start_zelmor(const std::vector<std::string>& arguments, const std::string& folder,
                      const std::string& prelude = "");

    // The program's process id, once it has started.
    pid_t program_pid();

    // Types keys into the pane as tmux's send-keys names them, and waits until the terminal has
    // handed them on: count bytes waiting to be read, or the interrupt key's signal pending.
    void type_keys(const std::string& keys, size_t count);
    void press_interrupt_key();

    // Waits for the run's end and reads the terminal.
    TerminalRun finish();

    // An interactive shell with job control in the pane instead of one program. Its prompt is
    // "$ "; before each prompt it notes the last command's status, and the terminal has drawn
    // everything before it by the time wait_for_prompt returns that status.
    void start_shell(const std::string& folder);
    int wait_for_prompt();
    // Types a command line and waits for the prompt after it; returns its status.
    int run_line(const std::string& line);
    // Types text as keys; presses one key, as tmux names it (C-z, Enter).
    void type(const std::string& text);
    void press(const std::string& key);
    // Waits until some row shows text, or has been scrolled into the scrollback.
    bool wait_for_text(const std::string& text);
    std::vector<std::string> screen() const;
    std::vector<std::string> history() const;
    // The settings of the pane's terminal now.
    struct termios settings() const;
    // The path of the pane's terminal device.
    std::string pane_terminal() const;

private:
    void launch(const std::string& folder, const std::vector<std::string>& pane_command);
    std::vector<std::string> tmux_command(const std::vector<std::string>& words) const;
    std::string tmux(const std::vector<std::string>& words) const;
    size_t input_waiting() const;
    // Waits, at most the longest wait, for the pane to signal the channel; false when it never did.
    bool wait_for_channel(const char* channel) const;

    int columns_;
    int rows_;
    ScratchFolder work_;
    bool started_ = false;
    pid_t pid_ = -1;
};

// Stops a process and waits until it is stopped; continues it again.
void stop_process(pid_t pid);
void continue_process(pid_t pid);

// Whether a signal is pending for a process (stopped processes keep them pending).
bool signal_pending(pid_t pid, int signal_number);
