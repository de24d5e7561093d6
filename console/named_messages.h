#pragma once

#include "platform/byte_view.h"
#include "textfile/text_file.h"

// Makes the file a message file for a check, which shows no screen: opened for writing, each line
// written to it goes to the console's transcript alone, after name and ": ". The name is held as
// given, so it must outlast the file's use; one name at a time.
void bind_named_messages(TextFile& file, ByteView name);
