#pragma once
#include <string>

// Ends the run with the message when a property does not hold, so that the fuzzer keeps the input.
void require(bool holds, const char* property);

// A file in a scratch folder of this process, on a memory file system where there is one; the
// folder goes at exit.
std::string scratch_path(const char* name);
