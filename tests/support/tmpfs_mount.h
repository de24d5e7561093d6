#pragma once
#include <string>

// A small tmpfs mounted on an empty folder for one test, unmounted at the end. Mounting needs
// root; when it fails, mounted() is false and the test skips itself.
class TmpfsMount {
public:
    TmpfsMount(const std::string& folder, const std::string& size);
    ~TmpfsMount();
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& path() const { return folder_; }

private:
    std::string folder_;
    bool mounted_ = false;
};
