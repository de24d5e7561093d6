#pragma once
#include <string>

// A small tmpfs mounted on a folder for one test (made when it is missing), unmounted at the end.
// Mounting needs root; when it fails, mounted() is false and the test skips itself.
class TmpfsMount {
public:
    TmpfsMount(const std::string& folder, const std::string& size);
    ~TmpfsMount();
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& path() const { return folder_; }

    // Mounts it again read-only, as a write-protected disk; false when that fails.
    bool make_read_only() const;

private:
    std::string folder_;
    std::string options_;
    bool mounted_ = false;
};
