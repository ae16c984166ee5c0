// The program's side of a session: its connections and its event cells.
#include "served/service_session.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "served/launcher.h"
#include "win32/shared_events.h"
#include "wire/event_page.h"
#include "wire/exchange.h"

namespace machine::served {
namespace {

// A connection that went away as it was made (a service just ending) is tried again.
constexpr int kBeginAttempts = 3;

}  // namespace

// Records the pid of the process that made the session, so that Alive can tell a child forked
// later from the program itself; `events` is also held by the deleter of every cell that CellFor
// hands out.
ServiceSession::ServiceSession(std::string address, wire::Channel anchor, std::uint64_t id,
                               std::shared_ptr<SharedMemory> events)
    : address_(std::move(address)), anchor_(std::move(anchor)), id_(id), pid_(::getpid()), events_(std::move(events))
{
}

// Resolves the address and makes the event page first. Then, up to kBeginAttempts times, it
// connects or starts the service and sends a Session hello carrying the program's short name and
// the page's descriptor. The reply's value becomes the session id that later connections join
// with.
std::shared_ptr<ServiceSession> ServiceSession::Begin(const std::filesystem::path& directory, std::string& why)
{
    int error = 0;
    const std::string address = wire::ServiceAddress(directory, error);
    if (address.empty()) {
        why = "the machine directory " + directory.string() + " cannot be used (" + std::strerror(error) + ")";
        return nullptr;
    }
    // The page is made once, before any attempt, so each retry hands the service the same
    // descriptor.
    auto events = std::make_shared<SharedMemory>(
        SharedMemory::Create(wire::kEventPageBytes, Placement::Anywhere, "zavo event cells"));
    if (!*events) {
        why = std::string("no memory can be shared with the machine service (") + std::strerror(errno) + ")";
        return nullptr;
    }
    const std::string_view program = program_invocation_short_name;
    for (int attempt = 0; attempt < kBeginAttempts; ++attempt) {
        wire::Channel anchor = ConnectOrStart(directory, address, why);
        // ConnectOrStart has already written `why`; a failure to connect is not retried.
        if (!anchor) return nullptr;
        const auto reply = wire::Hello(anchor, wire::Role::Session, 0, std::as_bytes(std::span(program)),
                                       events->Descriptor());
        if (reply && reply->ok)
            return std::shared_ptr<ServiceSession>(new ServiceSession(address, std::move(anchor), reply->value, events));
        // Each refused hello overwrites `why`, so after the last attempt this is the text the
        // caller sees.
        why = "the machine service refused the program";
    }
    return nullptr;
}

bool ServiceSession::Alive() const noexcept { return !gone_ && ::getpid() == pid_; }

// Reuses the most recently returned idle connection. Only when none is idle does it open a new one
// and join it to the session by `id_`. The lock covers only the pop, so connecting never holds up
// other threads. Any failure gives an empty channel.
wire::Channel ServiceSession::TakeChannel()
{
    {
        std::lock_guard guard(lock_);
        if (!idle_.empty()) {
            wire::Channel channel = std::move(idle_.back());
            idle_.pop_back();
            return channel;
        }
    }
    int error = 0;
    wire::Channel channel = wire::Channel::Connect(address_, error);
    if (!channel) return {};
    const auto reply = wire::Hello(channel, wire::Role::Join, id_);
    return reply && reply->ok ? std::move(channel) : wire::Channel();
}

// The pool grows to the largest number of requests that were ever under way at once.
void ServiceSession::GiveChannel(wire::Channel channel)
{
    std::lock_guard guard(lock_);
    idle_.push_back(std::move(channel));
}

bool ServiceSession::Request(wire::RequestHeader request, std::span<const std::byte> in, wire::ReplyHeader& reply,
                             std::span<std::byte> out, UniqueFd* fd)
{
    if (!Alive()) return false;
    wire::Channel channel = TakeChannel();
    // A failed connect or exchange ends the session for good: `gone_` is never cleared, and the
    // channel is dropped rather than pooled.
    if (!channel || !wire::Exchange(channel, request, in, reply, out, fd)) {
        gone_ = true;
        return false;
    }
    // A channel goes back to the pool only after a full exchange, so a pooled channel never has
    // half a reply left in it.
    GiveChannel(std::move(channel));
    return true;
}

// An event already shared on this page answers at once with its slot, found from its offset; for
// example, an offset of 3 × sizeof(EventSlot) gives cell 3. Otherwise a free slot is searched for,
// starting at `nextCell_`.
std::uint32_t ServiceSession::CellFor(HANDLE event)
{
    auto* slots = reinterpret_cast<wire::EventSlot*>(events_->Data());
    if (const auto shared = win32::SharedCellOf(event)) {
        const auto* at = reinterpret_cast<const std::byte*>(shared.get());
        // A cell that lies outside this page is not used; the event is then shared anew below.
        if (at >= events_->Data() && at < events_->Data() + wire::kEventPageBytes)
            return static_cast<std::uint32_t>((at - events_->Data()) / sizeof(wire::EventSlot));
    }
    std::lock_guard guard(lock_);
    for (std::uint32_t tried = 0; tried < wire::kEventSlots; ++tried) {
        // The index wraps round the page. For example, with `nextCell_` at kEventSlots − 1, the
        // second try looks at slot 0.
        const std::uint32_t index = (nextCell_ + tried) % wire::kEventSlots;
        wire::EventSlot& slot = slots[index];
        // A cell is free once the event here and the service's events on it have gone.
        if (slot.taken.load() != 0 || slot.holders.load() != 0) continue;
        // `taken` is set under `lock_`, so two threads of the program cannot pick the same slot;
        // `holders` is only read here.
        slot.taken.store(1);
        // The pointer aims into the page, and its deleter keeps `events_` alive. The page
        // therefore outlives every cell, and the slot is freed when the last copy goes.
        std::shared_ptr<win32::SharedEventCell> cell(&slot.cell,
                                                     [&slot, page = events_](win32::SharedEventCell*) { slot.taken.store(0); });
        if (!win32::ShareEvent(event, std::move(cell))) return wire::kNoCell;  // no event: the cell is free again
        // When `index` is the last slot, this stores kEventSlots; the modulo above wraps it back
        // to 0.
        nextCell_ = index + 1;
        return index;
    }
    return wire::kNoCell;
}

}  // namespace machine::served
