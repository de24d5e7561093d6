#pragma once

// A display of the PC adapter model on the terminal on standard error.
namespace host {

// From now on the terminal shows the model; it is taken to show the model's cells already, so
// only what changes is drawn. Gives the terminal back in its usual state when the process ends.
void show_adapter_on_terminal();
bool adapter_is_shown();

}
