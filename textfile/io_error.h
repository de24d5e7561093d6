#pragma once
#include <stdint.h>

// The failure code of the whole process: 0 while nothing is pending.
extern uint16_t pending_io_error;

// The one place a failure is recorded; a later failure replaces an earlier one. A code of 0 leaves
// whatever is pending.
void set_io_error(uint16_t code);

uint16_t take_io_error();

// Codes of the text-file layer's own, besides DOS's error numbers.
constexpr uint16_t disk_full = 101;
constexpr uint16_t file_not_assigned = 102;
constexpr uint16_t file_not_open = 103;
constexpr uint16_t file_not_open_for_input = 104;
constexpr uint16_t file_not_open_for_output = 105;
