#pragma once
#include <stdint.h>

namespace platform {

// How the console shows a control code: acted on by the cursor rules (the bell, the backspace,
// CR and LF of the console's own line ends), or shown as the font's glyph for it like any other
// character (the bytes of a name the user gave).
enum class ControlCodes : uint8_t { acted_on, shown };

// Every character the console puts on the screen, in order, for a host that also keeps a copy of
// the messages where no screen is seen. A platform with nothing to do here ignores it.
void console_transcript(const uint8_t* characters, uint16_t count, ControlCodes codes);

}
