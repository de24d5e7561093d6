#pragma once
#include <string>

// The warning the program gives for an over-long line, as a screen row or a log line shows it.
inline std::string too_long_warning(long number)
{
    return "Line " + std::to_string(number) + " too long";
}

// The same warning as a word that takes files names it: the file, the line, the warning.
inline std::string named_warning(const std::string& name, long number)
{
    return name + ":" + std::to_string(number) + ": " + too_long_warning(number);
}

// A normal run's standard error, each of its warnings named so: what --check and --fix give.
inline std::string named_warnings(const std::string& name, const std::string& lines)
{
    std::string named;
    for (size_t start = 0; start < lines.size();) {
        size_t end = lines.find('\n', start);
        end = end == std::string::npos ? lines.size() : end + 1;
        const std::string line = lines.substr(start, end - start);
        named += name;
        if (line.rfind("Line ", 0) == 0) {
            named += ':';
            named += std::to_string(std::stol(line.substr(5)));
        }
        named += ": ";
        named += line;
        start = end;
    }
    return named;
}
