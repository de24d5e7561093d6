#pragma once
#include <stdint.h>

// Every file step that is checked, each with its own fixed location for the stop report.
enum class CheckedStep : uint8_t {
    open_input,
    create_temporary,
    end_test,
    line_read,
    long_line_warning,
    section_marker,
    plain_line,
    close_input,
    erase_input,
    close_temporary,
    rename_temporary,
    could_not_locate,
    none,  // an end that writes no report; last, as it counts the steps before it
};

struct CodeLocation {
    uint16_t segment;
    uint16_t offset;
};

CodeLocation location_of(CheckedStep step);

// Stops the program with the pending code when a failure is pending after the step.
void check_io(CheckedStep step);

// The one stop sequence that every end goes through; a location other than none adds the report.
[[noreturn]] void stop_program(uint16_t exit_status, CheckedStep location);

// Puts "Runtime error NNN at SSSS:OOOO." and CR LF through put, one character at a time: the
// stop sequence puts it on DOS standard output.
void put_stop_report(uint16_t code, CodeLocation location, void (*put)(uint8_t character));
