// The machine command's requests to a running service: none starts one.
#include <chrono>

#include "machine/service.h"
#include "wire/exchange.h"
#include "wire/machine_files.h"

namespace machine {
namespace {

// Connects only to a service that is already running. It gives an empty channel when the address
// cannot be formed, nothing listens there, or the hello is refused.
wire::Channel ToolChannel(const std::filesystem::path& directory)
{
    int error = 0;
    const std::string address = wire::ServiceAddress(directory, error);
    if (address.empty()) return {};
    wire::Channel channel = wire::Channel::Connect(address, error);
    if (!channel) return {};
    const auto reply = wire::Hello(channel, wire::Role::Tool, 0);
    return reply && reply->ok ? std::move(channel) : wire::Channel();
}

// Sends a request with only `op` set: no input, no file and no cell. Any reply body lands in
// `out`.
bool Ask(const wire::Channel& channel, wire::Op op, wire::ReplyHeader& reply, std::span<std::byte> out = {})
{
    return wire::Exchange(channel, {op, 0, 0, 0, 0, wire::kNoCell, 0}, {}, reply, out);
}

}  // namespace

std::optional<std::string> ServiceStatus(const std::filesystem::path& directory)
{
    const wire::Channel channel = ToolChannel(directory);
    // The buffer is sized for the largest payload, then cut to the length the reply states.
    std::string text(wire::kMaxPayload, '\0');
    wire::ReplyHeader reply{};
    if (!channel || !Ask(channel, wire::Op::Status, reply, std::as_writable_bytes(std::span(text)))) return std::nullopt;
    text.resize(reply.length);
    return text;
}

// Returns the service's pid from the Stop reply, or nullopt when no service could be reached.
std::optional<long> StopService(const std::filesystem::path& directory, std::chrono::milliseconds wait)
{
    const wire::Channel channel = ToolChannel(directory);
    wire::ReplyHeader reply{};
    if (!channel || !Ask(channel, wire::Op::Stop, reply)) return std::nullopt;
    // Stopping, it ends every connection; gone, it has let go of its lock.
    channel.SetReceiveTimeout(wait);
    wire::ReplyHeader more{};
    // Reads until the service closes the connection or `wait` runs out; what is read is discarded.
    while (channel.Receive(wire::WritableBytesOf(more), {})) {
    }
    int error = 0;
    // Getting the lock within `wait` shows the service process has let go of it. Otherwise the
    // error names the pid that did not stop.
    if (!wire::LockFile(wire::ServiceLockPath(directory), wait, error))
        throw ServiceError("the machine service " + std::to_string(reply.value) + " did not stop");
    return static_cast<long>(reply.value);
}

void NotifyCardsChanged(const std::filesystem::path& directory)
{
    // When no service runs, nothing is sent; the reply is ignored either way.
    if (const wire::Channel channel = ToolChannel(directory)) {
        wire::ReplyHeader reply{};
        Ask(channel, wire::Op::CardsChanged, reply);
    }
}

}  // namespace machine
