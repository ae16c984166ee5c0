// The ring of transport-event stamps.
#include "event_stamps.h"

#include <algorithm>

#include "win32/time.h"

namespace machine::sim {

// Each caller claims its own index n with fetch_add, and slot n % kKept is reused, so stamp n =
// 4096 overwrites slot 0. The due is stored before the stamp, and the stamp is stored with
// release, so a reader whose acquire load sees the stamp also sees the due written with it.
void EventStamps::Stamp(std::int64_t dueAt) noexcept
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    const std::uint64_t n = count_.fetch_add(1, std::memory_order_relaxed);
    dues_[n % kKept].store(dueAt, std::memory_order_relaxed);
    stamps_[n % kKept].store(now.QuadPart, std::memory_order_release);
}

EventStampLog EventStamps::Read() const
{
    EventStampLog log;
    log.total = count_.load(std::memory_order_acquire);
    // Only the newest kKept are read, oldest first. For example, total 5000 gives first 904, and
    // total 10 gives first 0.
    const std::uint64_t first = log.total - std::min<std::uint64_t>(log.total, kKept);
    log.stamps.reserve(static_cast<std::size_t>(log.total - first));
    log.dues.reserve(static_cast<std::size_t>(log.total - first));
    for (std::uint64_t n = first; n < log.total; ++n) {
        log.stamps.push_back(stamps_[n % kKept].load(std::memory_order_acquire));
        log.dues.push_back(dues_[n % kKept].load(std::memory_order_relaxed));
    }
    return log;
}

}  // namespace machine::sim

// The result is the largest stamp minus due over the entries that carry a deadline; a due of 0 is
// skipped. It starts at 0, so stamps that were all on time or early give 0.
std::int64_t machine::EventStampLog::WorstLateness() const
{
    std::int64_t worst = 0;
    for (std::size_t i = 0; i < stamps.size() && i < dues.size(); ++i)
        if (dues[i] != 0) worst = std::max(worst, stamps[i] - dues[i]);
    return worst;
}
