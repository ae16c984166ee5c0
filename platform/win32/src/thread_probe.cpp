// The wait probe's records. They change under the wait lock, where the
// waits themselves change, so that a probe reads them at one moment.
#include "thread_probe.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <unordered_map>

#include "immortal.h"
#include "wait_model.h"

namespace win32 {
namespace {

// A thread's noted waits: a ring of the newest.
struct NotedRing {
    static constexpr std::size_t kKept = 4096;
    // The ring is allocated at full size up front, so noting a wait writes into a slot and never
    // appends.
    std::vector<NotedWait> waits = std::vector<NotedWait>(kKept);
    // Counts every wait ever noted and is never reset; the slot written is total % kKept.
    std::size_t total = 0;
};

struct Probe {
    // ProbeRecord hands out references, and unordered_map keeps references to its elements valid
    // across rehashing.
    std::unordered_map<DWORD, ThreadWaits> threads;  // nodes never move
    std::unordered_map<DWORD, NotedRing> noted;
    std::condition_variable_any changed;
    // The created list has a lock of its own, so recording or reading it never takes the wait
    // lock.
    std::mutex createdLock;
    std::vector<CreatedThread> created;
};

Probe& TheProbe()
{
    static Immortal<Probe> probe;
    return *probe;
}

// Relaxed order is enough: the flag publishes no other data.
std::atomic<bool> started{false};

// Waits under the wait lock until `done` holds for the thread's record.
template <typename Done>
bool WaitForRecord(DWORD threadId, DWORD timeoutMs, Done done)
{
    Probe& probe = TheProbe();
    std::unique_lock lock(WaitLock());
    // The predicate is checked under the wait lock, first and after each wake from ProbeChanged.
    // It gives false on timeout when the record is still missing or not done.
    return probe.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        const auto found = probe.threads.find(threadId);
        return found != probe.threads.end() && done(found->second);
    });
}

}  // namespace

void StartWaitProbe() { started.store(true, std::memory_order_relaxed); }

bool WaitProbeStarted() noexcept { return started.load(std::memory_order_relaxed); }

// operator[] makes a default record on the first lookup of an id.
ThreadWaits& ProbeRecord(DWORD id) { return TheProbe().threads[id]; }

void ProbeChanged() { TheProbe().changed.notify_all(); }

void NoteWait(DWORD id, const NotedWait& wait)
{
    NotedRing& ring = TheProbe().noted[id];
    // With kKept 4096, the 4097th wait (total 4096) overwrites slot 0.
    ring.waits[ring.total++ % NotedRing::kKept] = wait;
}

std::vector<NotedWait> NotedWaits(DWORD threadId)
{
    Probe& probe = TheProbe();
    std::lock_guard lock(WaitLock());
    const auto found = probe.noted.find(threadId);
    if (found == probe.noted.end()) return {};
    const NotedRing& ring = found->second;
    // The result is oldest first: with total 5000 and 4096 kept, i runs from 904 to 4999, and slot
    // 904 holds the oldest surviving wait.
    const std::size_t kept = std::min(ring.total, NotedRing::kKept);
    std::vector<NotedWait> waits;
    waits.reserve(kept);
    for (std::size_t i = ring.total - kept; i < ring.total; ++i) waits.push_back(ring.waits[i % NotedRing::kKept]);
    return waits;
}

void RecordCreatedThread(CreatedThread record)
{
    Probe& probe = TheProbe();
    std::lock_guard guard(probe.createdLock);
    probe.created.push_back(record);
}

bool ProbeThread(DWORD threadId, ThreadWaits* waits)
{
    Probe& probe = TheProbe();
    std::lock_guard lock(WaitLock());
    const auto found = probe.threads.find(threadId);
    if (found == probe.threads.end()) return false;
    // A null `waits` only tests whether the thread has a record; otherwise the record is copied
    // out while the lock is held.
    if (waits) *waits = found->second;
    return true;
}

std::vector<CreatedThread> CreatedThreads()
{
    Probe& probe = TheProbe();
    std::lock_guard guard(probe.createdLock);
    return probe.created;
}

bool WaitUntilBlocked(DWORD threadId, DWORD waitsBefore, DWORD timeoutMs)
{
    // Requiring more waits than `waitsBefore` means a block the caller saw before its snapshot
    // does not count.
    return WaitForRecord(threadId, timeoutMs,
                         [&](const ThreadWaits& waits) { return waits.waitsEntered > waitsBefore && waits.blocked; });
}

bool WaitUntilReturned(DWORD threadId, DWORD timeoutMs)
{
    return WaitForRecord(threadId, timeoutMs, [](const ThreadWaits& waits) { return waits.startReturned; });
}

}  // namespace win32
