// Runs of a stream in real time, judged by how the system kept time. Such a
// run tests the system as well as the driver: a wake the system gives late,
// to the card's clock or to the driver's thread, loses a period whatever the
// driver does. So a fault found while every wake around it came within the
// slack is the driver's and fails the test; one found where the system was
// later than that says nothing of the driver, and the run is made again,
// until the runs are used up, when the test is skipped with what the system
// did.
//
//     machine_testing::JudgeRealTimeRuns(3, kHalfPeriod, [&] {
//         RealTimeRun run;
//         ... stream, then, for a frame found played twice:
//         run.fault = "frame 123 played twice";
//         run.systemLateness = SystemLateness(Hooks(), {worker}, log.dues[tick - 2], log.dues[tick]);
//         return run;
//     });
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "machine/card_driver_hooks.h"
#include "win32/types.h"

namespace machine_testing {

struct RealTimeRun {
    std::optional<std::string> fault;
    std::int64_t systemLateness = 0;  // nanoseconds: the latest wake the system gave around it
};

// How late the system was, from `from` to `to` (performance counter): the most the card's
// clock set an event due then after its deadline, the most a wait of one of `threads` that
// was waiting for a set made then returned after it, and the longest one of them took from
// a wait's return to its next wait, its period's work, which is short enough that what
// holds it up is the system (nanoseconds; the wait probe must have watched the threads
// from their start).
std::int64_t SystemLateness(machine::CardHooks card, std::span<const DWORD> threads, std::int64_t from,
                            std::int64_t to);

// Runs `run` up to `runs` times, as the header says; call it last in the test.
void JudgeRealTimeRuns(int runs, std::int64_t slack, const std::function<RealTimeRun()>& run);

}  // namespace machine_testing
