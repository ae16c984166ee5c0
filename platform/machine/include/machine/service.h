// The machine service: the simulated machine's kernel side, one process per
// machine directory that runs every card's driver for all the programs of
// that machine. Programs never start it by hand: the first one that opens a
// card starts `zavo-machine serve` and connects; the service ends a few
// seconds after its last program went, or at once when its directory goes.
//
// A program reaches it through the device seam of the Win32 layer: its open
// files forward every request to the service and wait for the reply, pipe
// buffers and position counters are memory both map, and the card's clock
// sets the program's transport events through a page of event cells that
// both map. A program that ends without closing its files is cleaned up as a
// kernel closes a dead process's handles.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace machine {

class Machine;

// The directory cannot be served: another service serves it, or no socket can be had.
class ServiceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ServiceOptions {
    // Takes on the machine profile's cards afresh when the machine command changes them
    // (the service); a test's cards stay as the test made them.
    bool followProfile = true;
    // Where the service's messages go (nothing is said when empty).
    std::function<void(const std::string&)> log;
};

// Serves the cards of an in-process machine to the programs of its directory, from
// construction to destruction. Connections are served on threads of their own.
class CardService {
public:
    // Throws ServiceError.
    CardService(std::shared_ptr<Machine> machine, ServiceOptions options = {});
    // Stops: no program is served from then on, every program's files get their cleanup.
    ~CardService();
    CardService(const CardService&) = delete;
    CardService& operator=(const CardService&) = delete;

    // Blocks until a program asks the service to stop, the directory is removed, or
    // `persist` has passed since the last program went (never, without `persist`).
    // Meanwhile the cards' state is written to the registry about once a second where
    // it changed.
    void Run(std::optional<std::chrono::milliseconds> persist);
    // Makes Run return; safe from any thread.
    void RequestStop();
    // What the service runs, as `zavo-machine status` prints it.
    std::string Status() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The machine command's requests to the running service of `directory`; none starts one.
// The service's status text, or nullopt when no service runs.
std::optional<std::string> ServiceStatus(const std::filesystem::path& directory);
// Asks the service to stop and waits until it has gone: its process id, or nullopt when
// none ran. Throws ServiceError when it does not go within `wait`.
std::optional<long> StopService(const std::filesystem::path& directory,
                                std::chrono::milliseconds wait = std::chrono::seconds(10));
// Tells a running service that the machine profile changed.
void NotifyCardsChanged(const std::filesystem::path& directory);

}  // namespace machine
