#pragma once

// The program's helper threads: each takes no signal, so that every signal reaches the program's
// own thread, and runs on a small stack.
namespace host {

// Starts body(argument) on a thread of its own that is never joined; false when none could be
// started.
bool start_helper_thread(void* (*body)(void*), void* argument = nullptr);

}
