// The service's files in the machine directory: the lock a running service
// holds, the lock programs take while one of them starts it, and its log.
#pragma once

#include <chrono>
#include <filesystem>

#include "common/unique_fd.h"

namespace machine::wire {

std::filesystem::path ServiceLockPath(const std::filesystem::path& directory);
std::filesystem::path StartLockPath(const std::filesystem::path& directory);
std::filesystem::path ServiceLogPath(const std::filesystem::path& directory);

// The file's exclusive lock, held while the descriptor lives; empty when another holds it
// past `wait` (or the file cannot be opened: `error` says why).
UniqueFd LockFile(const std::filesystem::path& path, std::chrono::milliseconds wait, int& error);

}  // namespace machine::wire
