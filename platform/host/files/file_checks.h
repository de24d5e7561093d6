#pragma once
#include <sys/stat.h>

// What a file must be before the program opens, replaces or erases it.
namespace host::files {

// DOS's read-only attribute stands for the owner's write bit, also for root.
bool is_read_only(mode_t mode);

bool is_same_file(const struct stat& one, const struct stat& other);

}
