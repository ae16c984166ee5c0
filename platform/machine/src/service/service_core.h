// What every connection of the service shares: the machine whose cards it
// runs, the programs' sessions, and whether the service is to stop.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "machine/service.h"
#include "service/session.h"

namespace machine::service {

class ServiceCore {
public:
    ServiceCore(std::shared_ptr<Machine> machine, ServiceOptions options);

    Machine& TheMachine() const noexcept { return *machine_; }
    const ServiceOptions& Options() const noexcept { return options_; }
    void Log(const std::string& line) const;

    std::shared_ptr<Session> NewSession(pid_t pid, std::string program, SharedMemory events);
    std::shared_ptr<Session> FindSession(std::uint64_t id) const;
    // The program has gone: its files get their cleanup.
    void EndSession(const std::shared_ptr<Session>& session);
    // The service stops: every session ends.
    void EndAll();

    void RequestStop();
    // Waits until asked to stop or `timeout` passed; true when asked to stop.
    bool WaitForStop(std::chrono::milliseconds timeout);
    // How long no program has had a session; nullopt while one has.
    std::optional<std::chrono::steady_clock::duration> Idle() const;
    void SetPersistence(std::optional<std::chrono::milliseconds> persist);

    std::string Status() const;

private:
    const std::shared_ptr<Machine> machine_;
    const ServiceOptions options_;
    const std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    mutable std::mutex lock_;
    std::condition_variable stopChanged_;
    bool stop_ = false;
    std::map<std::uint64_t, std::shared_ptr<Session>> sessions_;
    std::uint64_t nextSession_ = 1;
    std::chrono::steady_clock::time_point lastEnded_ = started_;
    std::optional<std::chrono::milliseconds> persist_;
};

}  // namespace machine::service
