/*
 * Creates a uniquely named directory under the system temporary directory and points ZAVO_MACHINE
 * at it, remembering the old value. Destruction restores the variable and then removes the
 * directory tree. MachineAt reuses only the environment half.
 */
#include "win32_testing/temp_machine_dir.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace win32_testing {

namespace {

constexpr const char* kMachineVariable = "ZAVO_MACHINE";

std::filesystem::path MakeTemporaryDirectory()
{
    // mkdtemp rewrites the trailing XXXXXX in place, so the pattern is copied into a writable
    // NUL-terminated buffer; on failure errno and the pattern go into the thrown error.
    std::string pattern = (std::filesystem::temp_directory_path() / "zavo-machine-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr)
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    return std::filesystem::path(name.data());
}

std::optional<std::string> PointMachineAt(const std::filesystem::path& path)
{
    std::optional<std::string> previous;
    // The value is copied into the optional before setenv, which may replace the string getenv
    // pointed to.
    if (const char* old = std::getenv(kMachineVariable)) previous = old;
    ::setenv(kMachineVariable, path.c_str(), 1);
    return previous;
}

void PointMachineBack(const std::optional<std::string>& previous)
{
    if (previous)
        ::setenv(kMachineVariable, previous->c_str(), 1);
    else
        ::unsetenv(kMachineVariable);
}

}  // namespace

// path_ is declared before previous_, so it is initialized first and PointMachineAt receives the
// new directory.
TempMachineDir::TempMachineDir() : path_(MakeTemporaryDirectory()), previous_(PointMachineAt(path_)) {}

TempMachineDir::~TempMachineDir()
{
    PointMachineBack(previous_);
    // Removal errors are swallowed so the destructor never throws.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

MachineAt::MachineAt(const std::filesystem::path& path) : previous_(PointMachineAt(path)) {}

MachineAt::~MachineAt() { PointMachineBack(previous_); }

}  // namespace win32_testing
