#pragma once
#include <sys/stat.h>

#include "platform/dos.h"

// An erase does not remove the file: it checks that it could and marks the name, and the rename
// that follows puts the new file in its place in one step, so the name never goes missing.
namespace host::files {

// Marks the name, found with the status, as erased when unlink would take it: 0, or why not.
dos::ErrorCode mark_erased(const char* name, const struct stat& status);

// True when the name is the one an erase has marked: a rename onto it replaces it.
bool is_marked(const char* name);

// After the rename that replaced the marked name.
void clear_mark();

}
