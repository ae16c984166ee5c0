// Where the simulated machine lives: $ZAVO_MACHINE if set, else
// ~/.local/state/zavo-machine. Read afresh on every call, so a test that
// points ZAVO_MACHINE elsewhere gets a machine of its own.
#pragma once

#include <filesystem>
#include <string>

namespace win32 {

// The directory, created when missing.
std::filesystem::path MachineDirectory();

// Why `directory` cannot hold a machine ("the machine directory D is not a
// directory", "the machine directory D cannot be made (Permission denied)"),
// or "" when it can. A directory that can be read but not written holds one:
// its writes fail one by one.
std::string MachineDirectoryProblem(const std::filesystem::path& directory);
// Whether `directory` can hold a machine. When it cannot, the reason goes to
// stderr after the program's name, once per process and directory.
bool MachineDirectoryUsable(const std::filesystem::path& directory);

}  // namespace win32
