/*
 * SystemLateness reads the card's event stamps and the wait probe's record of each thread to find
 * how late the system was in a window. JudgeRealTimeRuns repeats a run. It fails on a fault that
 * came while the system kept within the slack, and skips the test when every run's fault came with
 * a late system.
 */
#include "machine_testing/real_time_runs.h"

#include <algorithm>
#include <cstdio>

#include <gtest/gtest.h>

#include "win32/thread_probe.h"

namespace machine_testing {

std::int64_t SystemLateness(machine::CardHooks card, std::span<const DWORD> threads, std::int64_t from,
                            std::int64_t to)
{
    std::int64_t latest = 0;
    const machine::EventStampLog log = card.TransportEventStamps();
    // Stamps and dues pair by index, up to the shorter log; only events due inside [from, to]
    // count, each as set time minus due time.
    for (std::size_t i = 0; i < log.stamps.size() && i < log.dues.size(); ++i)
        if (log.dues[i] >= from && log.dues[i] <= to) latest = std::max(latest, log.stamps[i] - log.dues[i]);
    for (const DWORD thread : threads) {
        const std::vector<win32::NotedWait> waits = win32::NotedWaits(thread);
        for (std::size_t i = 0; i < waits.size(); ++i) {
            const win32::NotedWait& wait = waits[i];
            if (wait.setAt < from || wait.setAt > to) continue;
            // Only a wait that was waiting when the set came is the system's to wake; one that
            // found its set done came late itself, and its work before shows below.
            if (wait.blocked) latest = std::max(latest, wait.leftAt - wait.setAt);
            // The gap from this wait's return to the thread's next wait is its work; the last
            // recorded wait has no next and adds nothing.
            if (i + 1 < waits.size()) latest = std::max(latest, waits[i + 1].enteredAt - wait.leftAt);
        }
    }
    return latest;
}

void JudgeRealTimeRuns(int runs, std::int64_t slack, const std::function<RealTimeRun()>& run)
{
    std::string stalls;
    for (int attempt = 1; attempt <= runs; ++attempt) {
        const RealTimeRun result = run();
        // A run that failed on its own assertions, or found no fault, ends the judging at once,
        // with no further runs.
        if (::testing::Test::HasFailure() || !result.fault) return;
        // Lateness must be strictly below the slack to blame the driver: with a 5 ms slack, 3 ms
        // fails and 5 ms runs again.
        if (result.systemLateness < slack) {
            ADD_FAILURE() << *result.fault << ", while the system kept time (its latest wake around it "
                          << static_cast<double>(result.systemLateness) / 1e6 << " ms late)";
            return;
        }
        char said[64];
        std::snprintf(said, sizeof said, "; a wake %.1f ms late\n", static_cast<double>(result.systemLateness) / 1e6);
        // Each excused run's fault and lateness is kept for the skip message.
        stalls += "run " + std::to_string(attempt) + ": " + *result.fault + said;
    }
    GTEST_SKIP() << "the system did not keep real time in " << runs << " runs (a wake may come "
                 << static_cast<double>(slack) / 1e6 << " ms late):\n"
                 << stalls;
}

}  // namespace machine_testing
