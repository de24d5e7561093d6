#pragma once
#include <string>
#include <vector>

// Marker lines as they reach the marker rule (trailing blanks gone), and what the result holds for
// each: the rewritten marker, or nothing when the line is dropped.
struct MarkerRow {
    std::string line;
    std::string result;  // empty: dropped
};

const std::vector<MarkerRow>& section_marker_rows();
