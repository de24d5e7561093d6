/*
 * Maps a file's verdict to an exit status and picks the graver of two statuses.
 */
#pragma once
#include <stdint.h>

#include "platform/file_check.h"

// The exit status of `zelmor --check`: the worst of its files' verdicts.
namespace host {

enum class CheckStatus : uint8_t { all_normalised = 0, would_change = 1, not_read = 2 };

inline CheckStatus worse(CheckStatus one, CheckStatus other)
{
    // Relies on the enumerators' numbers rising with gravity: would_change (1) against not_read
    // (2) gives not_read.
    return static_cast<uint8_t>(one) > static_cast<uint8_t>(other) ? one : other;
}

inline CheckStatus status_of(CheckVerdict verdict)
{
    switch (verdict) {
    case CheckVerdict::normalised:
        return CheckStatus::all_normalised;
    case CheckVerdict::would_change:
        return CheckStatus::would_change;
    // Any verdict not named above, a newly added one included, counts as not read.
    default:
        return CheckStatus::not_read;
    }
}

}
