#pragma once
#include <stdint.h>

#include "platform/byte_view.h"
#include "textfile/text_file.h"

// Makes the file a comparison with the named file: opened for writing, it opens that file for
// reading on a handle of its own and writes nothing anywhere; every byte written is compared with
// the file's next byte instead. One comparison at a time.
void bind_comparison(TextFile& file, ByteView name);

enum class ComparisonOutcome : uint8_t { same, different, unreadable };

struct Comparison {
    ComparisonOutcome outcome;
    uint16_t read_error;  // the code of the read that failed, for unreadable
};

// Once the file is closed: whether what was written is the named file's bytes, every one of them.
// A read that failed is told apart, and never made pending: the writer must not stop for it.
Comparison comparison_result();
