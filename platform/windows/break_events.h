#pragma once

namespace win {

// Puts the handler of the console's break events in place, before anything else runs.
void catch_break_events();

}
