// On DOS the screen itself is the only record of the console's messages.
#include "platform/console_transcript.h"

namespace platform {

void console_transcript(const uint8_t*, uint16_t, ControlCodes)
{
}

}
