#pragma once
#include <stdint.h>

// Failure codes of the program's own, besides DOS's error numbers. A platform whose write learns
// that the disk is full returns disk_full, as the text files do when a write falls short.
constexpr uint16_t disk_full = 101;
constexpr uint16_t file_not_assigned = 102;
constexpr uint16_t file_not_open = 103;
constexpr uint16_t file_not_open_for_input = 104;
constexpr uint16_t file_not_open_for_output = 105;
