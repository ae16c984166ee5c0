/*
 * Keeps one session to the service for the machine, reused while it is alive and begun afresh
 * otherwise, and sends Open and Restart through it with the path or instance id as the request's
 * text. A failure to begin a session is printed on stderr only when its reason differs from the
 * last one printed.
 */
#include "served/service_link.h"

#include <cstdio>

#include "served/served_file.h"
#include "win32/errors.h"

namespace machine::served {
namespace {

std::span<const std::byte> TextBytes(std::string_view text) { return std::as_bytes(std::span(text)); }

}  // namespace

std::shared_ptr<ServiceSession> ServiceLink::Session()
{
    std::lock_guard guard(lock_);
    // A dead session is replaced, so a service that stopped and was started again is reached by
    // the next call.
    if (session_ && session_->Alive()) return session_;
    std::string why;
    session_ = ServiceSession::Begin(directory_, why);
    // said_ is not cleared on success, so the same reason after a working session stays unprinted.
    if (!session_ && why != said_) {
        std::fprintf(stderr, "zavo machine %s: %s\n", directory_.string().c_str(), why.c_str());
        said_ = why;
    }
    return session_;
}

bool ServiceLink::Ask(wire::Op op, std::string_view text, wire::ReplyHeader& reply,
                      std::shared_ptr<ServiceSession>& used)
{
    // A failed request is tried once more with whatever Session() then gives, which is a new
    // session if the old one is no longer alive.
    for (int attempt = 0; attempt < 2; ++attempt) {
        used = Session();
        if (!used) return false;
        if (used->Request({op, 0, 0, 0, 0, wire::kNoCell, 0}, TextBytes(text), reply, {})) return true;
    }
    return false;
}

std::shared_ptr<win32::DeviceFile> ServiceLink::Open(std::string_view path, DWORD& error)
{
    wire::ReplyHeader reply{};
    std::shared_ptr<ServiceSession> session;
    if (!Ask(wire::Op::Open, path, reply, session)) {
        error = ERROR_DEVICE_NOT_CONNECTED;
        return nullptr;
    }
    if (reply.ok == FALSE) {
        error = reply.error;
        return nullptr;
    }
    // The file keeps the session the open went through; reply.value is the service's number for
    // it.
    return std::make_shared<ServedFile>(session, reply.value);
}

BOOL ServiceLink::Restart(std::string_view instanceId, DWORD& error)
{
    wire::ReplyHeader reply{};
    std::shared_ptr<ServiceSession> session;
    if (!Ask(wire::Op::Restart, instanceId, reply, session)) {
        error = ERROR_DEVICE_NOT_CONNECTED;
        return FALSE;
    }
    // error is set only when the service refused.
    if (reply.ok == FALSE) error = reply.error;
    return reply.ok;
}

}  // namespace machine::served
