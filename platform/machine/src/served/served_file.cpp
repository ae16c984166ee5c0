/*
 * Turns a program's device requests into requests over the service session and the replies into
 * Win32 results. For the two page-mapping control codes, the service's address in the reply is
 * swapped for the address where the same pages are mapped in this process. mapped_, keyed by the
 * service's address, keeps each mapping once, so repeated requests reuse it. Cleanup tells the
 * service the file closed and only then drops the mappings.
 */
#include "served/served_file.h"

#include <cstring>

#include "machine/sim_records.h"
#include "win32/errors.h"

namespace machine::served {
namespace {

bool MapsPages(DWORD code) noexcept
{
    return code == sim::IOCTL_MAP_PIPE_BUFFER || code == sim::IOCTL_MAP_PIPE_POSITION;
}

}  // namespace

BOOL ServedFile::Control(DWORD code, std::span<BYTE> buffer, DWORD inSize, DWORD outSize, DWORD& returned)
{
    // No control code of the card takes more; the card would refuse it for its size.
    if (inSize > wire::kMaxPayload || outSize > wire::kMaxPayload) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    wire::RequestHeader request{wire::Op::Control, code, number_, inSize, outSize, wire::kNoCell, 0};
    // The record's event handle belongs to this process; the session gives the cell the service
    // sets for it. This is only done when the record fits in the input.
    if (code == sim::IOCTL_SET_TRANSPORT_EVENT && inSize >= sizeof(sim::TransportEventRecord)) {
        std::uint32_t handle = 0;
        std::memcpy(&handle, buffer.data() + offsetof(sim::TransportEventRecord, event), sizeof handle);
        request.cell = session_->CellFor(reinterpret_cast<HANDLE>(std::uintptr_t{handle}));
    }
    const auto bytes = std::as_writable_bytes(buffer);
    wire::ReplyHeader reply{};
    UniqueFd pages;
    // One buffer carries both directions: its first inSize bytes go out, and the reply fills its
    // first outSize bytes.
    if (!session_->Request(request, bytes.first(inSize), reply, bytes.first(outSize), &pages)) {
        SetLastError(ERROR_DEVICE_NOT_CONNECTED);
        return FALSE;
    }
    if (reply.ok == FALSE) {
        SetLastError(reply.error);
        return FALSE;
    }
    returned = reply.length;
    // Only a 4-byte reply carries an address, and 0 means the card shares no memory, so it is
    // passed on unchanged.
    if (MapsPages(code) && returned == sizeof(std::uint32_t)) {
        std::uint32_t address = 0;
        std::memcpy(&address, buffer.data(), sizeof address);
        if (address != 0) address = MapHere(address, std::move(pages));
        std::memcpy(buffer.data(), &address, sizeof address);
    }
    return TRUE;
}

std::uint32_t ServedFile::MapHere(std::uint32_t address, UniqueFd pages)
{
    std::lock_guard guard(lock_);
    // A second request for the same service pages returns the existing mapping, and the newly
    // received descriptor is closed with `pages`.
    const auto found = mapped_.find(address);
    if (found != mapped_.end()) return found->second.Address();
    SharedMemory memory = SharedMemory::Map(std::move(pages), Placement::Below4GiB);
    if (!memory) return 0;  // as a card that has no memory to share
    const std::uint32_t here = memory.Address();
    mapped_.emplace(address, std::move(memory));
    return here;
}

void ServedFile::Cleanup()
{
    wire::ReplyHeader reply{};
    // The reply is not checked: the mappings go even when the service cannot be reached.
    session_->Request({wire::Op::Close, 0, number_, 0, 0, wire::kNoCell, 0}, {}, reply, {});
    // As the card keeps a closed transport's pages until its file closes, so does this side.
    std::lock_guard guard(lock_);
    mapped_.clear();
}

}  // namespace machine::served
