#pragma once
#include <stdint.h>

#include "platform/dos_services.h"

namespace win {

// Windows's reasons for failure as DOS's error numbers. Windows numbers the errors it took over
// from DOS as DOS does; a device failure (19 to 31, DOS's critical errors 0 to 12) goes to
// whatever the critical-error vector holds.
dos::ErrorCode dos_error_of(uint32_t error);

// The same for the last error of the calling thread.
dos::ErrorCode last_dos_error();

}
