// How a program's machine reaches the service of its directory: the session,
// begun at the first open and begun again once a service has gone.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "served/service_session.h"
#include "win32/device_io.h"

namespace machine::served {

class ServiceLink {
public:
    explicit ServiceLink(std::filesystem::path directory) : directory_(std::move(directory)) {}

    // CreateFileA of a card's interface path, in the service; nullptr with `error`.
    std::shared_ptr<win32::DeviceFile> Open(std::string_view path, DWORD& error);
    // The card's restart, in the service.
    BOOL Restart(std::string_view instanceId, DWORD& error);

private:
    // The live session, begun when there is none; nullptr when no service can be had
    // (said once on stderr for each reason).
    std::shared_ptr<ServiceSession> Session();
    // One request of the machine's own; a session found gone on the way (its service
    // stopped meanwhile) is begun afresh once, as the next program would.
    bool Ask(wire::Op op, std::string_view text, wire::ReplyHeader& reply, std::shared_ptr<ServiceSession>& used);

    const std::filesystem::path directory_;
    std::mutex lock_;
    std::shared_ptr<ServiceSession> session_;
    std::string said_;  // the last reason given on stderr
};

}  // namespace machine::served
