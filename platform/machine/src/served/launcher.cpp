// The service is started by the first program that finds none: one at a
// time, under a lock in the machine directory, so that of ten programs
// starting together one starts it and the others connect. `serve --detach`
// returns once its service listens, or fails with the reason in its log.
#include "served/launcher.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

#include "wire/machine_files.h"

extern char** environ;

namespace machine::served {
namespace {

constexpr char kProgramName[] = "zavo-machine";
constexpr auto kStartLockWait = std::chrono::seconds(10);
constexpr auto kStartWait = std::chrono::seconds(15);

// The last line the service wrote to its log: why it did not start.
std::string LastLogLine(const std::filesystem::path& log)
{
    std::ifstream in(log);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    return last;
}

// Runs `serve --detach` and waits for it; true once the service listens.
bool Spawn(const std::filesystem::path& program, const std::filesystem::path& directory, std::string& why)
{
    const std::filesystem::path log = wire::ServiceLogPath(directory);
    // The service's environment is the program's, with the directory named outright.
    const std::string machineVariable = "ZAVO_MACHINE=" + directory.string();
    std::vector<char*> environment;
    for (char** variable = environ; *variable != nullptr; ++variable)
        if (std::strncmp(*variable, "ZAVO_MACHINE=", 13) != 0) environment.push_back(*variable);
    environment.push_back(const_cast<char*>(machineVariable.c_str()));
    environment.push_back(nullptr);
    std::string programPath = program.string();
    char serve[] = "serve", detach[] = "--detach";
    char* arguments[] = {programPath.data(), serve, detach, nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // Nothing of the program's: not its terminal, not its streams, not its descriptors.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, programPath.c_str(), &actions, &attributes, arguments, environment.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        why = program.string() + " cannot be run (" + std::strerror(spawned) + ")";
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + kStartWait;
    int status = 0;
    pid_t waited = 0;
    while ((waited = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // A program that lets its children go unreaped cannot wait for it: the connection will tell.
    if (waited < 0 || (waited == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0)) return true;
    if (waited == 0) {
        why = "the machine service did not answer within " +
              std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kStartWait).count()) + " s";
        return false;
    }
    const std::string last = LastLogLine(log);
    why = "the machine service did not start" + (last.empty() ? std::string() : ": " + last);
    return false;
}

}  // namespace

std::filesystem::path ServiceProgram(std::string& why)
{
    Dl_info info{};
    if (::dladdr(reinterpret_cast<const void*>(&ServiceProgram), &info) == 0 || info.dli_fname == nullptr) {
        why = "the machine library cannot tell where it lies";
        return {};
    }
    std::error_code ignored;
    const std::filesystem::path library = std::filesystem::canonical(info.dli_fname, ignored);
    const std::filesystem::path program = library.parent_path() / kProgramName;
    if (::access(program.c_str(), X_OK) != 0) {
        why = "the machine service program " + program.string() + " is missing";
        return {};
    }
    return program;
}

wire::Channel ConnectOrStart(const std::filesystem::path& directory, const std::string& address, std::string& why)
{
    int error = 0;
    if (wire::Channel channel = wire::Channel::Connect(address, error)) return channel;
    const UniqueFd starting = wire::LockFile(wire::StartLockPath(directory), kStartLockWait, error);
    if (!starting) {
        why = "the machine directory " + directory.string() + " cannot be used (" + std::strerror(error) + ")";
        return {};
    }
    // Another program may have started it while this one waited.
    if (wire::Channel channel = wire::Channel::Connect(address, error)) return channel;
    const std::filesystem::path program = ServiceProgram(why);
    if (program.empty() || !Spawn(program, directory, why)) return {};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        if (wire::Channel channel = wire::Channel::Connect(address, error)) return channel;
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    why = std::string("the machine service cannot be reached (") + std::strerror(error) + ")";
    return {};
}

}  // namespace machine::served
