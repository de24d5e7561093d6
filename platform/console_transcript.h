#pragma once
#include <stdint.h>

// Every character the console puts on the screen, in order, for a host that also keeps a copy of
// the messages where no screen is seen. A platform with nothing to do here ignores it.
namespace platform {

void console_transcript(const uint8_t* characters, uint16_t count);

}
