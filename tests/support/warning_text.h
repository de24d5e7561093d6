#pragma once
#include <string>

// The warning the program gives for an over-long line, as a screen row or a log line shows it.
inline std::string too_long_warning(long number)
{
    return "Line " + std::to_string(number) + " too long";
}
