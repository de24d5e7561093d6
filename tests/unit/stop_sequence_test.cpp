// The stop sequence, each run in a child process of its own since it ends the process.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <string>

#include "console/break_handling.h"
#include "console/console_device.h"
#include "console/console_screen.h"
#include "console/interrupt_setup.h"
#include "normaliser/stop.h"
#include "platform/host/host_signals.h"
#include "platform/host/posix_calls.h"
#include "platform/host/process.h"
#include "platform/interrupts.h"
#include "platform/pc_model/pc_adapter.h"
#include "support/child_process.h"
#include "support/shown_screen_text.h"

namespace {

int ending_fd = -1;
interrupts::Address vectors_at_start[interrupts::vector_count];

// Whether the program's handlers were all in place whenever the screen's cursor moved.
bool own_handlers_while_shown = true;

void note_handlers_while_shown()
{
    for (uint8_t index = 0; index < interrupts::vector_count; ++index) {
        const interrupts::Vector vector = interrupts::vector_at(index);
        own_handlers_while_shown =
            own_handlers_while_shown && interrupts::get_vector(vector) == interrupts::own_handler(vector);
    }
}

const host::AdapterWatcher handler_watch = {.cursor_moved = note_handlers_while_shown,
                                            .scrolled_up = nullptr,
                                            .mode_set = nullptr,
                                            .bell = nullptr,
                                            .place_cursor = nullptr};

// Told at the process's end: whether every vector is back, and what the first row shows.
void tell_ending()
{
    bool restored = true;
    for (uint8_t index = 0; index < interrupts::vector_count; ++index)
        restored = restored && interrupts::get_vector(interrupts::vector_at(index)) == vectors_at_start[index];
    const std::string row = row_text(host::shown_screen(), 0);
    const std::string told = std::string(restored ? "restored" : "not restored") +
                             (own_handlers_while_shown ? "" : " (shown without the handlers)") +
                             (row.empty() ? "" : " " + row);
    (void)!write(ending_fd, told.data(), told.size());
}

struct Ending {
    int exit_status = -1;
    int killed_by = 0;
    std::string report;  // standard output
    std::string told;
};

// Starts up as the program does, then runs the scenario, which ends in the stop sequence.
template<typename Scenario>
Ending run_to_the_end(Scenario scenario)
{
    int report_pipe[2];
    int ending_pipe[2];
    Ending ending;
    if (pipe(report_pipe) != 0 || pipe(ending_pipe) != 0)
        return ending;
    const pid_t child = start_child([&] {
        dup2(report_pipe[1], STDOUT_FILENO);
        const int null_fd = open("/dev/null", O_WRONLY);
        dup2(null_fd, STDERR_FILENO);
        close(report_pipe[0]);
        close(ending_pipe[0]);
        ending_fd = ending_pipe[1];
        host::catch_signals();
        host::start_adapter(host::AdapterStart{.mode = 3,
                                               .columns = 80,
                                               .rows = 25,
                                               .has_ega_bios = true,
                                               .attribute = 0x07,
                                               .cursor_row = 0,
                                               .cursor_column = 0});
        for (uint8_t index = 0; index < interrupts::vector_count; ++index)
            vectors_at_start[index] = interrupts::get_vector(interrupts::vector_at(index));
        host::at_terminate(tell_ending);
        install_ctrl_c_and_critical_error_handlers();
        console_init();
        scenario();
        _exit(99);  // the scenario did not stop
    });
    close(report_pipe[1]);
    close(ending_pipe[1]);
    ending.report = read_to_end(report_pipe[0]);
    ending.told = read_to_end(ending_pipe[0]);
    const ChildEnd end = wait_for_child(child);
    ending.exit_status = end.exit_status;
    ending.killed_by = end.killed_by;
    return ending;
}

void write_unfinished_line()
{
    standard_output.write_text(literal_view("abc"), 0);
}

TEST(StopSequence, FailureStopRestoresTheVectorsAndReports)
{
    Ending ending = run_to_the_end([] { stop_program(5, CheckedStep::open_input); });
    EXPECT_EQ(ending.exit_status, 5);
    EXPECT_EQ(ending.report, "Runtime error 005 at 0000:0112.\r\n");
    EXPECT_EQ(ending.told, "restored");
}

TEST(StopSequence, PendingBreakStartsItOverWith255AndNoReport)
{
    Ending ending = run_to_the_end([] {
        break_pending = 1;
        stop_program(5, CheckedStep::open_input);
    });
    EXPECT_EQ(ending.exit_status, 255);
    EXPECT_EQ(ending.report, "");
    EXPECT_EQ(ending.told, "restored ^C");
}

TEST(StopSequence, ClosesTheConsoleBeforeTheVectorsGoBack)
{
    Ending ending = run_to_the_end([] {
        host::watch_adapter(&handler_watch);
        write_unfinished_line();
        stop_program(0, CheckedStep::none);
    });
    EXPECT_EQ(ending.exit_status, 0);
    EXPECT_EQ(ending.told, "restored abc");
}

// The interrupt key reaches the Ctrl-Break vector at the next platform call, here in the closing
// of the console, and the break it leaves starts the stop over.
TEST(StopSequence, InterruptKeyDuringTheStopStartsItOver)
{
    Ending ending = run_to_the_end([] {
        write_unfinished_line();
        raise(SIGINT);
        stop_program(0, CheckedStep::none);
    });
    EXPECT_EQ(ending.killed_by, 0);
    EXPECT_EQ(ending.exit_status, 255);
    EXPECT_EQ(ending.report, "");
    EXPECT_EQ(ending.told, "restored abc^C");
}

// A termination request is acted on at the next DOS call, by the Ctrl-C exit handler.
TEST(StopSequence, TerminationRequestEndsWith255AndNoReport)
{
    for (int signal_number : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal_number);
        Ending ending = run_to_the_end([signal_number] {
            raise(signal_number);
            stop_program(5, CheckedStep::open_input);
        });
        EXPECT_EQ(ending.killed_by, 0);
        EXPECT_EQ(ending.exit_status, 255);
        EXPECT_EQ(ending.report, "");
        EXPECT_EQ(ending.told, "restored");
    }
}

// Before the program's handlers are in place, the system's act: the process ends as the signal's
// own action ends it.
TEST(StopSequence, SystemHandlersEndTheProcessByTheSignal)
{
    const pid_t child = start_child([] {
        host::catch_signals();
        raise(SIGTERM);
        host::at_dos_call();
        _exit(99);
    });
    EXPECT_EQ(wait_for_child(child).killed_by, SIGTERM);
}

int signal_in_report;

// The first character of the report is written with the signal just caught.
ssize_t write_after_signal(int fd, const void* bytes, size_t count)
{
    if (fd == STDOUT_FILENO && signal_in_report != 0) {
        raise(signal_in_report);
        signal_in_report = 0;
    }
    return write(fd, bytes, count);
}

// Once the vectors are back the end is chosen: the report is written whole, the status stays.
TEST(StopSequence, SignalsAfterTheVectorsAreBackChangeNothing)
{
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal_number);
        Ending ending = run_to_the_end([signal_number] {
            signal_in_report = signal_number;
            host::posix.write = write_after_signal;
            stop_program(5, CheckedStep::open_input);
        });
        EXPECT_EQ(ending.killed_by, 0);
        EXPECT_EQ(ending.exit_status, 5);
        EXPECT_EQ(ending.report, "Runtime error 005 at 0000:0112.\r\n");
        EXPECT_EQ(ending.told, "restored");
    }
}

}
