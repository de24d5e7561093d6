#pragma once
#include <string>

#include "platform/byte_view.h"

// Ends the run with the message when a property does not hold, so that the fuzzer keeps the input.
void require(bool holds, const char* property);

// A file in a scratch folder of this process, on a memory file system where there is one; the
// folder goes at exit.
std::string scratch_path(const char* name);

inline ByteView view_of(const std::string& text)
{
    return ByteView{reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint16_t>(text.size())};
}
