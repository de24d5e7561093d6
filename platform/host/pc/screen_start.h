#pragma once

namespace host {

// Starts the adapter model for this run, shown on the terminal when standard error is one.
void start_screen();

}
