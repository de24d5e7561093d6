#pragma once
#include "platform/dos_services.h"

// How the host replaces a file, safe in a folder that others may write (replacement.cpp). One
// replacement at a time: it begins when a file is opened to read and is forgotten once that file
// is done with (closed with nothing made to replace it, or replaced). It holds the folder by one
// descriptor, the read file's status, its turn at that file, the temporary file (made unnamed
// where the file system allows, named only right before the rename or at a stop) and the
// deferred erase. The DOS services (dos_files.cpp) call one function each; a caller that
// normalises a file in place goes through them in the order of the normal run.
namespace host::files {

// Opens a regular file for reading, never through a link but the one named on the command line,
// and only the file that was looked at; the replacement of it begins here.
dos::ErrorCode open_to_read(const char* name, int& fd);

// At the close of a file opened to read: after a read, its status as it is now is what the file
// that replaces it gets. A file for which no temporary file was made is done with.
dos::ErrorCode read_file_closing(int fd, bool read_from);

// Makes the temporary file for the file being read: first the run's turn at that file (a run on
// the same file ends before this one reads it), a leftover of the name removed where the folder
// allows it, then a private file that nobody else can open, owned by the read file's owner
// where allowed.
dos::ErrorCode make_temporary_file(const char* name, int& fd);

// True for the temporary file's descriptor, which the replacement keeps from its close on, for
// the rename or for a stop to name it.
bool keeps_descriptor(int fd);

// At the close of the temporary file, once its data is written: the read file's owner, group,
// access ACL and mode.
dos::ErrorCode complete_temporary_file(int fd);

// Checks that the file read could be unlinked and is still what was read, and marks it: the
// rename that follows replaces it.
dos::ErrorCode defer_erase(const char* name);

// Renames within the folder: the temporary file onto the marked name replaces the file read in
// one step, and no other name that exists is replaced. Then the folder is made durable and the
// replacement is done.
dos::ErrorCode rename_in_folder(const char* old_name, const char* new_name);

}

namespace host {

// True while this run holds its turn at the file it replaces (from the temporary file's making
// to the rename): another run on that file waits for it.
bool holds_its_turn();

}
