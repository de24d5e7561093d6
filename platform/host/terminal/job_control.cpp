/*
 * Carries stop, continue and quit signals from a handler to the main flow through three flags. The
 * handler sets a flag, job_control_noted lets waiting code test them, and at_job_control_point
 * acts on them in a fixed order: quit, stop, continue.
 */
#include "platform/host/terminal/job_control.h"

#include <signal.h>
#include <unistd.h>

#include "platform/host/host_signals.h"
#include "platform/host/process.h"
#include "platform/host/terminal/console_log.h"
#include "platform/host/terminal/terminal_display.h"

namespace {

const int job_control_signals[] = {SIGTSTP, SIGCONT, SIGQUIT};

// Flags, not counts: several stops noted before the next job control point make one.
volatile sig_atomic_t stop_requested;
volatile sig_atomic_t continued;
volatile sig_atomic_t quit_requested;

extern "C" void note_job_control(int signal_number)
{
    // SIGQUIT is the remaining case, so a signal added to job_control_signals needs its own branch
    // here.
    if (signal_number == SIGTSTP)
        stop_requested = 1;
    else if (signal_number == SIGCONT)
        continued = 1;
    else
        quit_requested = 1;
    host::note_attention();
}

}

namespace host {

void catch_job_control_signals()
{
    for (int signal_number : job_control_signals)
        set_handler(signal_number, note_job_control);
}

void set_terminal_stops(TerminalStops stops)
{
    void (*action)(int) = stops == TerminalStops::ignored ? SIG_IGN : SIG_DFL;
    set_handler(SIGTTOU, action);
    set_handler(SIGTTIN, action);
}

bool job_control_noted()
{
    return stop_requested != 0 || continued != 0 || quit_requested != 0;
}

void at_job_control_point()
{
    // Each is noted until the terminal is given back: a write that the terminal does not take
    // ends early meanwhile, and the stop or the quit is never held up by it.
    if (quit_requested != 0 || stop_requested != 0)
        settle_console_log();
    if (quit_requested != 0) {
        give_screen_back(ScreenPause::quit);
        take_default_action(SIGQUIT);
        // Reached only if the call above returns; SIGQUIT is 3, so the status is 131.
        _exit(128 + SIGQUIT);
    }
    if (stop_requested != 0) {
        give_screen_back(ScreenPause::stop);
        stop_requested = 0;
        take_default_action(SIGTSTP);
        set_handler(SIGTSTP, note_job_control);
    }
    // Tested after the stop, so the SIGCONT that ends it is handled in the same call.
    if (continued != 0) {
        // Cleared before drawing, so a continue that arrives meanwhile stays noted.
        continued = 0;
        show_screen_again();
    }
}

}
