#pragma once
#include <stdint.h>

// A display of the PC adapter model on the terminal on standard error, drawn while this run holds
// the terminal; while another run holds it, the model waits and is drawn when its turn comes.
namespace host {

// The attribute drawn in the terminal's own colours rather than in colours of its own.
constexpr uint8_t terminal_colours = 0x07;

// From now on the terminal shows the model; it is taken to show the model's cells already, so
// only what changes is drawn. At the end the screen is drawn, waiting for the terminal if need
// be, and the terminal is given back in its usual state.
void show_adapter_on_terminal();
bool adapter_is_shown();

// Gives the terminal back as it was found, for a while: a stop, a quit, or a wait for the run's
// turn at the temporary file (which never happens while holding the terminal). The screen is drawn again when it is
// taken.
enum class ScreenPause : uint8_t { stop, quit, wait_for_turn };
void give_screen_back(ScreenPause pause);

// The model's changes since the last frame drawn: when_due, once the next frame is due (where
// the run does something else a while, before each transfer to or from a file); now, before
// anything else reaches the terminal (the stop report).
enum class OwedFrame : uint8_t { when_due, now };
void draw_owed_screen(OwedFrame frame);

// After the process was continued: takes the terminal again when it is in the foreground and
// free, and draws the whole screen.
void show_screen_again();

}
