// `zavo-machine serve`: the machine service's program.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zavo_machine {

// Runs the service of the current machine directory until it ends; the exit status.
// `usage` reports a wrong command line.
int Serve(const std::vector<std::string_view>& args, int (*usage)(const std::string& why));

}  // namespace zavo_machine
