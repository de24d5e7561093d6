#pragma once
#include <stdio.h>
#include <string>

#include "normaliser/stop.h"

// The stop report the program writes for a code stopped at a step.
inline std::string stop_report(unsigned code, CheckedStep step)
{
    const CodeLocation location = location_of(step);
    char report[64];
    snprintf(
        report, sizeof report, "Runtime error %03u at %04X:%04X.\r\n", code & 0xFF, location.segment, location.offset);
    return report;
}
