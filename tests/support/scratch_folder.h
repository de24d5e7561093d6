#pragma once
#include <string>
#include <vector>

// A fresh folder under the system's temporary directory, removed with everything in it at the end.
class ScratchFolder {
public:
    ScratchFolder();
    // In base rather than TMPDIR.
    explicit ScratchFolder(const std::string& base);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);
bool file_exists_at(const std::string& path);

// The names in a folder, sorted, without "." and "..".
std::vector<std::string> folder_names(const std::string& path);

// True when the tests run as root, which mounting a file system needs.
bool running_as_root();
