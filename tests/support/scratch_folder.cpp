/*
 * Gives tests a folder of their own and small helpers for the files in it. A folder is made on
 * construction and deleted with its contents on destruction, so paths built from it are good only
 * while the object lives. Failing to make a folder or to open a file for writing throws, while
 * reading or listing what is missing gives an empty result.
 */
#include "support/scratch_folder.h"

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string temporary_base()
{
    const char* base = getenv("TMPDIR");
    return base != nullptr ? base : "/tmp";
}

}

ScratchFolder::ScratchFolder() : ScratchFolder(temporary_base())
{
}

ScratchFolder::ScratchFolder(const std::string& base)
{
    std::string pattern = base + "/zelmor-test-XXXXXX";
    // mkdtemp replaces the six X's in place, so pattern holds the real name afterwards.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a scratch folder");
    path_ = pattern;
}

ScratchFolder::~ScratchFolder()
{
    // The rights come back first: without root, rm cannot empty a folder that lacks write or
    // search permission.
    std::string command = "chmod -R u+rwx '" + path_ + "' 2>/dev/null; rm -rf '" + path_ + "'";
    if (system(command.c_str()) != 0) {
    }
}

void write_file(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool file_exists_at(const std::string& path)
{
    struct stat status;
    // lstat does not follow links, so a dangling link counts as existing.
    return lstat(path.c_str(), &status) == 0;
}

bool running_as_root()
{
    return geteuid() == 0;
}

std::vector<std::string> folder_names(const std::string& path)
{
    std::vector<std::string> names;
    DIR* directory = opendir(path.c_str());
    if (directory == nullptr)
        return names;
    while (dirent* entry = readdir(directory)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(directory);
    // readdir promises no order.
    std::sort(names.begin(), names.end());
    return names;
}
