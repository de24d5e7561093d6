#pragma once
#include <sys/stat.h>

#include <string>

// A file as a test saw it: its status, then its bytes when it is a regular file.
struct Seen {
    std::string bytes;
    struct stat status;
};

// The status before the bytes: the test's own read would change the access time. A link is seen
// as the link.
Seen seen(const std::string& path);
