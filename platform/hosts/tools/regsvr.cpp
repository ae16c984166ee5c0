// regsvr [-u] LIBRARY: registers a COM server library, or unregisters it with
// -u, as Windows' regsvr32 does, on the machine in $ZAVO_MACHINE.
#include <cstdio>
#include <string>
#include <string_view>

#include "hosts/server_registration.h"

namespace {

constexpr char kUsage[] = "usage: regsvr [-u] LIBRARY\n";

int Usage(const std::string& why)
{
    std::fprintf(stderr, "regsvr: %s\n%s", why.c_str(), kUsage);
    // Exit status 2 marks a usage error, apart from 1 for a failed registration call.
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    hosts::ServerCall call = hosts::ServerCall::Register;
    std::string path;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // "-u" counts only as the very first argument; later it falls to the unknown-option
        // branch, so "regsvr LIB -u" is refused.
        if (argument == "-u" && i == 1) {
            call = hosts::ServerCall::Unregister;
        } else if (argument.starts_with('-')) {
            return Usage("unknown option \"" + std::string(argument) + "\"");
        } else if (path.empty()) {
            // The first non-option argument is the library; any further one is refused below.
            path = argument;
        } else {
            return Usage("unexpected argument \"" + std::string(argument) + "\"");
        }
    }
    if (path.empty()) return Usage("no library named");
    const hosts::ServerCallResult result = hosts::CallServerRegistration(path, call);
    const std::string line = hosts::DescribeServerCall(path, call, result);
    // A success line goes to stdout, a failure line to stderr.
    std::fprintf(result.Succeeded() ? stdout : stderr, "%s\n", line.c_str());
    return result.Succeeded() ? 0 : 1;
}
