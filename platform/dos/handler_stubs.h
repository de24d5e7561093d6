#pragma once

// The entries put on the interrupt vectors. Each saves every register, switches to a stack of
// its own in the program's segment with DS = ES = SS = CS, calls the C++ handler for its vector
// and, when that returns, puts everything back.
extern "C" {
void ctrl_break_stub();
void ctrl_c_exit_stub();
void critical_error_stub();  // returns AL = critical_error_answer
}
