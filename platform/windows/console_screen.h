#pragma once

// The PC adapter model shown on the Windows console that standard error is, if it is one.
namespace win {

// Starts the model for this run: where standard error is a console, a colour text screen of its
// window's size (as much as a PC's video memory holds) that shows what the window shows and is
// drawn back onto it as it changes; elsewhere an unseen 80 × 25 screen.
void start_screen();

bool screen_is_shown();

}
