// The machine service as a program. With --detach (as programs start it) it
// forks before anything else runs and returns once its child listens, so that
// the program that started it can connect at once; the child goes on alone.
// SIGTERM, SIGINT and SIGHUP end it as `zavo-machine stop` does.
#include "serve.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <thread>

#include "machine/machine.h"
#include "machine/service.h"
#include "win32/machine_dir.h"

namespace zavo_machine {
namespace {

constexpr double kDefaultPersistSeconds = 4;
// How long a new service waits for one that is still ending to let go of the directory.
constexpr auto kTakeOverWait = std::chrono::seconds(5);

void Log(const std::string& line)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::fprintf(stderr, "%s zavo-machine %d: %s\n", stamp, static_cast<int>(::getpid()), line.c_str());
    std::fflush(stderr);
}

// Forks; the parent waits for the child's word that it listens and exits with it, or,
// when the child ends without a word, with the child's own status (0 when another
// service serves the directory). Returns the pipe's writing end in the child.
int Detach()
{
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return -1;
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child > 0) {
        ::close(ready[1]);
        char word = 0;
        ssize_t got = 0;
        while ((got = ::read(ready[0], &word, 1)) < 0 && errno == EINTR) {
        }
        if (got == 1) _exit(0);
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
    }
    ::close(ready[0]);
    return ready[1];
}

// The service, once the directory is its own: a service still ending there is waited for.
std::unique_ptr<machine::CardService> TakeDirectory(std::shared_ptr<machine::Machine> machine)
{
    const auto deadline = std::chrono::steady_clock::now() + kTakeOverWait;
    for (;;) {
        try {
            return std::make_unique<machine::CardService>(machine, machine::ServiceOptions{true, Log});
        } catch (const machine::ServiceError&) {
            // Another service answers: it serves, and this one is not needed.
            if (machine::ServiceStatus(machine->Directory())) throw;
            if (std::chrono::steady_clock::now() >= deadline) throw;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
}

}  // namespace

int Serve(const std::vector<std::string_view>& args, int (*usage)(const std::string& why))
{
    double persist = kDefaultPersistSeconds;
    bool detach = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--detach") {
            detach = true;
        } else if (args[i] == "--persist") {
            if (i + 1 == args.size()) return usage("--persist needs a value");
            const std::string_view value = args[++i];
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), persist);
            if (error != std::errc() || end != value.data() + value.size() || !std::isfinite(persist) || persist < 0)
                return usage("--persist: \"" + std::string(value) + "\" is not a number of seconds");
        } else {
            return usage("unexpected argument \"" + std::string(args[i]) + "\"");
        }
    }
    const int ready = detach ? Detach() : -1;
    if (detach && ready < 0) {
        Log(std::string("cannot detach: ") + std::strerror(errno));
        return 1;
    }
    // The signals that end the service are taken by one thread, for every thread made after.
    sigset_t endings;
    sigemptyset(&endings);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&endings, signal);
    pthread_sigmask(SIG_BLOCK, &endings, nullptr);

    const auto directory = win32::MachineDirectory();
    machine::SetCardHosting(machine::CardHosting::InProcess);
    std::unique_ptr<machine::CardService> service;
    try {
        service = TakeDirectory(machine::Machine::Boot(directory, {machine::CardHosting::InProcess, false}));
    } catch (const machine::ServiceError& error) {
        Log(error.what());
        return machine::ServiceStatus(directory) ? 0 : 1;
    }
    Log("serving the machine " + directory.string());
    if (ready >= 0) {
        const char word = 1;
        while (::write(ready, &word, 1) < 0 && errno == EINTR) {
        }
        ::close(ready);
    }
    std::thread signals([&] {
        int signal = 0;
        sigwait(&endings, &signal);
        if (signal != 0) service->RequestStop();
    });
    service->Run(std::chrono::milliseconds(std::llround(persist * 1000)));
    service.reset();
    Log("ended");
    // The signal thread waits for a signal that may never come: it ends with the process.
    signals.detach();
    return 0;
}

}  // namespace zavo_machine
