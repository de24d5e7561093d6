#pragma once
#include <stdio.h>
#include <string>

// The stop report the program writes for a code stopped at a location, given as "SSSS:OOOO".
inline std::string stop_report(unsigned code, const char* location)
{
    char report[64];
    snprintf(report, sizeof report, "Runtime error %03u at %s.\r\n", code & 0xFF, location);
    return report;
}
