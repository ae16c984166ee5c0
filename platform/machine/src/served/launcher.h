// Starting the machine service: the machine command beside this library,
// run as `zavo-machine serve --detach` on the program's machine directory,
// away from the program's terminal and standard streams.
#pragma once

#include <filesystem>
#include <string>

#include "wire/channel.h"

namespace machine::served {

// The machine command beside this library; empty with `why` when it is not there.
std::filesystem::path ServiceProgram(std::string& why);

// A connection to the service of `directory` at `address`, started first when none
// answers. Programs that start at the same moment start one service between them.
// Empty with `why` when no service can be had.
wire::Channel ConnectOrStart(const std::filesystem::path& directory, const std::string& address, std::string& why);

}  // namespace machine::served
