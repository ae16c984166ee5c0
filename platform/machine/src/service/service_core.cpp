// Sessions and the stop of the service.
#include "service/service_core.h"

#include <utility>

namespace machine::service {

ServiceCore::ServiceCore(std::shared_ptr<Machine> machine, ServiceOptions options)
    : machine_(std::move(machine)), options_(std::move(options))
{
}

void ServiceCore::Log(const std::string& line) const
{
    if (options_.log) options_.log(line);
}

// Ids count up from 1 and are never reused by this core. The log line is written outside the lock.
std::shared_ptr<Session> ServiceCore::NewSession(pid_t pid, std::string program, SharedMemory events)
{
    std::shared_ptr<Session> session;
    {
        std::lock_guard guard(lock_);
        session = std::make_shared<Session>(nextSession_++, pid, std::move(program), std::move(events));
        sessions_.emplace(session->Id(), session);
    }
    Log("program " + std::to_string(pid) + " (" + session->Program() + ") connected");
    return session;
}

std::shared_ptr<Session> ServiceCore::FindSession(std::uint64_t id) const
{
    std::lock_guard guard(lock_);
    const auto found = sessions_.find(id);
    return found != sessions_.end() ? found->second : nullptr;
}

void ServiceCore::EndSession(const std::shared_ptr<Session>& session)
{
    // The files are counted before CloseAll, so the log can report how many the program left open.
    const std::size_t open = session->Files().size();
    session->CloseAll();
    {
        std::lock_guard guard(lock_);
        sessions_.erase(session->Id());
        // Set under the lock, so Idle measures from the latest end.
        lastEnded_ = std::chrono::steady_clock::now();
    }
    stopChanged_.notify_all();
    Log("program " + std::to_string(session->Pid()) + " (" + session->Program() + ") went" +
        (open == 0 ? "" : ", leaving " + std::to_string(open) + " open file(s), now closed"));
}

// The map is taken out under the lock, and the files are closed outside it. Nothing is logged, and
// `lastEnded_` is left unchanged.
void ServiceCore::EndAll()
{
    std::map<std::uint64_t, std::shared_ptr<Session>> sessions;
    {
        std::lock_guard guard(lock_);
        sessions.swap(sessions_);
    }
    for (auto& [id, session] : sessions) session->CloseAll();
}

void ServiceCore::RequestStop()
{
    {
        std::lock_guard guard(lock_);
        // Nothing resets `stop_`; once requested, a stop stands.
        stop_ = true;
    }
    stopChanged_.notify_all();
}

bool ServiceCore::WaitForStop(std::chrono::milliseconds timeout)
{
    std::unique_lock guard(lock_);
    // The predicate is checked again on every wakeup; at the timeout the result is `stop_` as it
    // then stands.
    return stopChanged_.wait_for(guard, timeout, [this] { return stop_; });
}

// `lastEnded_` starts at construction, so a service that no program ever joined counts its idle
// time from its start.
std::optional<std::chrono::steady_clock::duration> ServiceCore::Idle() const
{
    std::lock_guard guard(lock_);
    if (!sessions_.empty()) return std::nullopt;
    return std::chrono::steady_clock::now() - lastEnded_;
}

void ServiceCore::SetPersistence(std::optional<std::chrono::milliseconds> persist)
{
    std::lock_guard guard(lock_);
    persist_ = persist;
}

}  // namespace machine::service
