// Making the file system refuse what a test's code writes.
//
//     { const win32_testing::FileSizeLimit full(1024); ... }        // a full disk
//     { const win32_testing::PermissionBitsHold held; ... }         // read-only files, also for root
#pragma once

#include <sys/resource.h>

#include <cstdint>

namespace win32_testing {

// The process's file-size limit, for as long as the object lives: a write
// past `bytes` fails (EFBIG) as a write to a full disk does, and SIGXFSZ is
// ignored meanwhile.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*previous_)(int) = nullptr;
};

// The calling thread held to the files' permission bits for as long as the
// object lives: when it runs as root, without the capabilities that pass
// over them (they stay permitted, and come back at the end).
class PermissionBitsHold {
public:
    PermissionBitsHold();
    ~PermissionBitsHold();
    PermissionBitsHold(const PermissionBitsHold&) = delete;
    PermissionBitsHold& operator=(const PermissionBitsHold&) = delete;

private:
    std::uint32_t dropped_ = 0;  // the effective capabilities taken away
};

}  // namespace win32_testing
