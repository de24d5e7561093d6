#pragma once
#include "platform/dos_services.h"

// How the host replaces a file, safe in a folder that others may write (replacement.cpp): the
// folder held by one descriptor from the first call that names it, the file read, the temporary
// file made beside it as a new inode with this run's turn on it, the read file's owner, group,
// mode and access ACL onto it, the erase deferred into the rename, the rename and the folder's
// sync. The DOS services (dos_files.cpp) call one function each.
namespace host::files {

// Opens a regular file of the folder for reading, never through a link but the one named on the
// command line, and only the file that was looked at.
dos::ErrorCode open_to_read(const char* name, int& fd);

// Before a file opened for reading is closed, after its last read: its owner, group, mode and
// access ACL as they are now, for the file that replaces it.
dos::ErrorCode note_read_file_status(int fd);

// Makes the temporary file: a new inode of mode 0600 that nobody else holds, owned by the read
// file's owner where allowed. A leftover of this user's is removed first; while another run makes
// its own file there, this run waits its turn, and gives up with a sharing violation when that run
// stops making progress.
dos::ErrorCode make_temporary_file(const char* name, int& fd);

// Before the temporary file is closed: the noted owner and group where allowed, then the mode
// (set-ID bits only when both were kept) and the access ACL.
dos::ErrorCode give_read_file_status(int fd);

// Checks that the name could be unlinked and marks it: the rename that follows replaces it.
dos::ErrorCode defer_erase(const char* name);

// Renames within the folder; onto the marked name the file replaces the erased one in one step,
// onto any other name that exists it is refused. Then the folder is made durable and this run's
// turn is given up.
dos::ErrorCode rename_in_folder(const char* old_name, const char* new_name);

}

namespace host {

// True while this run holds its turn at the temporary file (from its making to the rename).
bool holds_its_turn();

}
