// A program's session with the machine service. The session's own
// connection lives as long as the program (its end tells the service that
// the program has gone); requests go over further connections of the
// session, one per request at a time, so that the threads of a program never
// wait behind one another's requests. Once the service has gone, every
// request fails, and the next open starts a session afresh.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "common/shared_memory.h"
#include "win32/types.h"
#include "wire/channel.h"
#include "wire/messages.h"

namespace machine::served {

class ServiceSession {
public:
    // A session with the service of `directory`, started when none runs; nullptr with `why`.
    static std::shared_ptr<ServiceSession> Begin(const std::filesystem::path& directory, std::string& why);
    ServiceSession(const ServiceSession&) = delete;
    ServiceSession& operator=(const ServiceSession&) = delete;

    // Whether requests can still reach the service (not in a child forked meanwhile).
    bool Alive() const noexcept;

    // One request: false when the service cannot be reached (the session is over then).
    bool Request(wire::RequestHeader request, std::span<const std::byte> in, wire::ReplyHeader& reply,
                 std::span<std::byte> out, UniqueFd* fd = nullptr);

    // The cell of the program's page on which `event` keeps its state, shared now if it
    // was not; wire::kNoCell when `event` is no event or the page is full.
    std::uint32_t CellFor(HANDLE event);

private:
    ServiceSession(std::string address, wire::Channel anchor, std::uint64_t id, std::shared_ptr<SharedMemory> events);
    wire::Channel TakeChannel();
    void GiveChannel(wire::Channel channel);

    const std::string address_;
    const wire::Channel anchor_;
    const std::uint64_t id_;
    const pid_t pid_;
    const std::shared_ptr<SharedMemory> events_;
    std::atomic<bool> gone_{false};
    std::mutex lock_;
    std::vector<wire::Channel> idle_;  // connections without a request under way
    std::uint32_t nextCell_ = 0;       // where the search for a free cell starts
};

}  // namespace machine::served
