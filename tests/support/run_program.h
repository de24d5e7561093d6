#pragma once
#include <string>
#include <vector>

struct RunResult {
    int exit_status = -1;  // -1 when the program did not end by itself (a hang is ended after 30 s)
    std::string standard_output;
    std::string standard_error;
};

// Runs the Linux program with the given arguments in a folder, standard input empty and both
// output streams captured (so neither is a terminal).
RunResult run_zelmor(const std::vector<std::string>& arguments, const std::string& folder);

// A bash script run in a folder the same way, the Linux program's path given as "$1": for the
// redirections and pipelines a shell sets up around the program.
RunResult run_script(const std::string& script, const std::string& folder);

// The same for any program.
RunResult run_program(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder);
