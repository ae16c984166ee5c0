// A program's files and event cells in the service.
#include "service/session.h"

#include "win32/shared_events.h"
#include "wire/event_page.h"

namespace machine::service {

// The event page is held through a shared_ptr so that each event OpenEvent hands out can keep the
// mapping alive after the session itself has gone.
Session::Session(std::uint64_t id, pid_t pid, std::string program, SharedMemory events)
    : id_(id), pid_(pid), program_(std::move(program)), events_(std::make_shared<SharedMemory>(std::move(events)))
{
}

// Any file still open at destruction gets its driver's cleanup through CloseAll.
Session::~Session() { CloseAll(); }

std::uint64_t Session::AddFile(CardFile file, std::string path)
{
    std::lock_guard guard(lock_);
    // Numbers start at 1 and only grow, so a closed file's number is never given out again in this
    // session.
    const std::uint64_t number = next_++;
    files_.emplace(number, OpenFile{std::move(file), std::move(path)});
    return number;
}

std::shared_ptr<win32::DeviceFile> Session::File(std::uint64_t number) const
{
    std::lock_guard guard(lock_);
    const auto found = files_.find(number);
    // The caller gets its own reference, so the file stays alive even if Close erases the entry
    // meanwhile.
    return found != files_.end() ? found->second.card.file : nullptr;
}

bool Session::Close(std::uint64_t number)
{
    std::shared_ptr<win32::DeviceFile> file;
    {
        std::lock_guard guard(lock_);
        const auto found = files_.find(number);
        if (found == files_.end()) return false;
        // The entry is erased under the lock, so a second Close of the same number returns false
        // and the cleanup runs once per file.
        file = std::move(found->second.card.file);
        files_.erase(found);
    }
    file->Cleanup();  // outside the session's lock: the last close writes the registry
    return true;
}

void Session::CloseAll()
{
    std::map<std::uint64_t, OpenFile> files;
    {
        std::lock_guard guard(lock_);
        // Swapping empties files_ at once, so a Close racing with this finds nothing, and every
        // cleanup runs without the lock.
        files.swap(files_);
    }
    for (auto& [number, file] : files) file.card.file->Cleanup();
}

HANDLE Session::OpenEvent(std::uint32_t index)
{
    // Null when no page is mapped, the index is past the slots, or the mapping is smaller than a
    // full event page.
    if (!*events_ || index >= wire::kEventSlots || events_->Size() < wire::kEventPageBytes) return nullptr;
    auto* slot = reinterpret_cast<wire::EventSlot*>(events_->Data()) + index;
    // Each service event on the cell counts as a holder until its last reference goes, when the
    // deleter counts it off.
    slot->holders.fetch_add(1);
    // The page stays mapped while the service's event on it lives.
    std::shared_ptr<win32::SharedEventCell> cell(&slot->cell,
                                                 [slot, page = events_](win32::SharedEventCell*) { slot->holders.fetch_sub(1); });
    return win32::OpenSharedEvent(std::move(cell));
}

std::vector<Session::FileInfo> Session::Files() const
{
    std::lock_guard guard(lock_);
    std::vector<FileInfo> infos;
    for (const auto& [number, file] : files_) infos.push_back({file.path, file.card.id});
    return infos;
}

}  // namespace machine::service
