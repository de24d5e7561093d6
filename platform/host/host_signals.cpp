#include "platform/host/host_signals.h"

#include <pthread.h>
#include <signal.h>

#include "platform/host/process.h"
#include "platform/host/terminal/job_control.h"
#include "platform/pc_model/interrupt_raising.h"

namespace {

const int caught_signals[] = {SIGINT, SIGTERM, SIGHUP};

volatile sig_atomic_t interrupt_key_pressed;
volatile sig_atomic_t termination_requested;      // the signal's number, 0 for none
volatile sig_atomic_t break_or_termination_seen;  // stays set once one has come
bool break_for_dos;

extern "C" void note_signal(int signal_number)
{
    if (signal_number == SIGINT)
        interrupt_key_pressed = 1;
    else
        termination_requested = signal_number;
    break_or_termination_seen = 1;
    host::attention = 1;
}

}

namespace host {

void set_handler(int signal_number, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigfillset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(signal_number, &action, nullptr);
}

void catch_signals()
{
    for (int signal_number : caught_signals)
        set_handler(signal_number, note_signal);
    // Console output never fails: a write to a reader that has gone is lost, and the run goes on.
    signal(SIGPIPE, SIG_IGN);
    // A file that reaches the size limit is a full disk, reported as one: the write fails.
    signal(SIGXFSZ, SIG_IGN);
    catch_job_control_signals();
}

// Blocked rather than ignored, in one call: the helper threads block every signal, so none of
// these reaches a handler again, and a blocked signal still pending dies with the process.
void ignore_signals_from_now()
{
    sigset_t caught;
    sigemptyset(&caught);
    for (int signal_number : caught_signals)
        sigaddset(&caught, signal_number);
    pthread_sigmask(SIG_BLOCK, &caught, nullptr);
    interrupt_key_pressed = 0;
    termination_requested = 0;
    break_for_dos = false;
}

volatile sig_atomic_t attention;

void note_attention()
{
    attention = 1;
}

void act_on_notes()
{
    attention = 0;
    if (job_control_noted())
        at_job_control_point();
    if (job_control_noted())
        attention = 1;
    if (interrupt_key_pressed == 0)
        return;
    interrupt_key_pressed = 0;
    raise_ctrl_break();
}

void at_dos_call()
{
    at_platform_call();
    int signal_number = termination_requested;
    if (signal_number == 0 && break_for_dos)
        signal_number = SIGINT;
    if (signal_number == 0)
        return;
    termination_requested = 0;
    break_for_dos = false;
    raise_ctrl_c_exit(signal_number);
}

bool break_or_termination_has_come()
{
    return break_or_termination_seen != 0;
}

void note_break_for_dos()
{
    break_for_dos = true;
}

}
