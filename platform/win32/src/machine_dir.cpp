// Where the simulated machine lives. The environment is read on every call,
// so a test that points ZAVO_MACHINE elsewhere gets a machine of its own.
#include "win32/machine_dir.h"

#include <errno.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <system_error>

#include "immortal.h"

namespace win32 {
namespace {

std::filesystem::path HomeDirectory()
{
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
    // No HOME (a service, a stripped environment): ask the user database.
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && *found->pw_dir != '\0')
        return found->pw_dir;
    return std::filesystem::temp_directory_path();
}

}  // namespace

std::filesystem::path MachineDirectory()
{
    std::filesystem::path directory;
    if (const char* chosen = std::getenv("ZAVO_MACHINE"); chosen != nullptr && *chosen != '\0')
        directory = chosen;
    else
        directory = HomeDirectory() / ".local" / "state" / "zavo-machine";
    // A directory that cannot be made is left to the callers: their file
    // operations fail there with a clear error.
    std::error_code ignored;
    std::filesystem::create_directories(directory, ignored);
    return directory;
}

std::string MachineDirectoryProblem(const std::filesystem::path& directory)
{
    const std::string named = "the machine directory " + directory.string();
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(directory, error);
    if (std::filesystem::is_directory(status)) return {};
    if (std::filesystem::exists(status)) return named + " is not a directory";
    // Missing: making it again tells why it could not be made.
    if (std::filesystem::create_directories(directory, error) || !error) return {};
    return named + " cannot be made (" + error.message() + ")";
}

bool MachineDirectoryUsable(const std::filesystem::path& directory)
{
    const std::string problem = MachineDirectoryProblem(directory);
    if (problem.empty()) return true;
    struct Reported {
        std::mutex lock;
        std::set<std::filesystem::path> directories;
    };
    static Immortal<Reported> reported;
    std::lock_guard guard(reported->lock);
    if (reported->directories.insert(directory).second)
        std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, problem.c_str());
    return false;
}

}  // namespace win32
