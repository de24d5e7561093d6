#pragma once
#include <stdint.h>

#include "platform/dos_services.h"

namespace host {

// The host's reasons for failure as DOS's error numbers; a device failure goes to whatever the
// critical-error vector holds.
enum class FileStep : uint8_t { reading, writing, other };
dos::ErrorCode error_from_errno(int error, FileStep step);

}
