/*
 * Gives the paths of the service's files in the machine directory. LockFile creates a file if
 * needed and takes its exclusive flock, polling every 5 ms until the wait runs out.
 */
#include "wire/machine_files.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <thread>

namespace machine::wire {

std::filesystem::path ServiceLockPath(const std::filesystem::path& directory) { return directory / "service.lock"; }
std::filesystem::path StartLockPath(const std::filesystem::path& directory) { return directory / "service-start.lock"; }
std::filesystem::path ServiceLogPath(const std::filesystem::path& directory) { return directory / "service.log"; }

UniqueFd LockFile(const std::filesystem::path& path, std::chrono::milliseconds wait, int& error)
{
    // O_CREAT lets the first locker make the file, and O_CLOEXEC keeps the lock from passing to
    // children.
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    if (!fd) {
        error = errno;
        return {};
    }
    // Polled rather than blocked on, so that the wait has an end.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) return fd;
        // An interruption is treated like a busy lock and polling goes on; any other flock error
        // ends at once.
        if (errno != EWOULDBLOCK && errno != EINTR) break;
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A timeout reached after an interrupted attempt still reports EWOULDBLOCK.
    error = errno == EINTR ? EWOULDBLOCK : errno;
    return {};
}

}  // namespace machine::wire
