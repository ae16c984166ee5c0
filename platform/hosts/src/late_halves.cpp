// The road of one period, step by step: the card's deadline, its event set,
// the switch thread woken, bufferSwitch entered and returned. A switch whose
// wake was for a deadline more than one period after the previous switch's,
// or whose half did not alternate or whose sample position did not move on
// by one buffer, came after a period that had no switch of its own; the step
// that took more than half a period from that period's deadline is the one
// to blame.
#include "hosts/late_halves.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace hosts {
namespace {

constexpr std::size_t kPreFills = 2;

const char* Describe(LateStep step)
{
    switch (step) {
    case LateStep::PreviousSwitch:
        return "the switch before ran long";
    case LateStep::Clock:
        return "the card's clock set the event late";
    case LateStep::Wake:
        return "the system woke the switch thread late";
    case LateStep::Driver:
        return "the driver reached bufferSwitch late";
    case LateStep::None:
        break;
    }
    return "the wake was not noted";
}

}  // namespace

std::vector<LateHalf> FindLateHalves(const std::vector<hosts::AsioSwitchRecord>& records, long size, double rate)
{
    std::vector<LateHalf> halves;
    if (records.size() <= kPreFills + 1 || size <= 0 || rate <= 0) return halves;
    const double period = static_cast<double>(size) / rate * 1e9;  // in counter ticks (ns)
    const std::int64_t first = records[kPreFills].entered;
    for (std::size_t n = kPreFills + 1; n < records.size(); ++n) {
        const hosts::AsioSwitchRecord& before = records[n - 1];
        const hosts::AsioSwitchRecord& now = records[n];
        const bool inTurn = now.index == (before.index ^ 1) &&
                            now.samplePosition == before.samplePosition + static_cast<std::uint64_t>(size);
        // The card's periods between the two wakes, by their deadlines; one when they do not tell.
        const double apart = now.dueAt != 0 && before.dueAt != 0
                                 ? std::round(static_cast<double>(now.dueAt - before.dueAt) / period)
                                 : 1;
        if (inTurn && apart <= 1) continue;
        // The first period that got no switch: the one after the period the previous switch woke for.
        const double deadline = before.dueAt != 0 ? static_cast<double>(before.dueAt) + period
                                                  : static_cast<double>(before.entered) + period;
        const auto after = [&](std::int64_t time) { return (static_cast<double>(time) - deadline) / 1e6; };
        LateHalf half;
        half.switchNumber = n - kPreFills;
        half.periods = apart > 1 ? static_cast<std::size_t>(apart) - 1 : 1;
        half.atSeconds = static_cast<double>(now.entered - first) / 1e9;
        half.previousReturned = after(before.returned);
        half.set = after(now.setAt);
        half.woke = after(now.wokeAt);
        half.entered = after(now.entered);
        half.returned = after(now.returned);
        half.clockLateness = static_cast<double>(now.clockLateness) / 1e6;
        // The thread was waiting before the deadline and the card set the period's event in
        // time, yet no switch came for it: unless the driver took its time after the wake,
        // the wake came late, and that is the system's.
        const double budget = period / 2e6;  // half a period, in ms
        if (now.dueAt == 0) {
            half.step = LateStep::None;
        } else if (half.clockLateness > budget) {
            half.step = LateStep::Clock;
        } else if (half.previousReturned > 0) {
            // Still in the switch before: it ran long itself, or it came late for the same reasons.
            if (static_cast<double>(before.returned - before.entered) / 1e6 > budget) half.step = LateStep::PreviousSwitch;
            else if (static_cast<double>(before.clockLateness) / 1e6 > budget) half.step = LateStep::Clock;
            else if (static_cast<double>(before.entered - before.wokeAt) / 1e6 > budget) half.step = LateStep::Driver;
            else half.step = LateStep::Wake;
        } else if (half.entered - half.woke > budget) {
            half.step = LateStep::Driver;
        } else {
            half.step = LateStep::Wake;
        }
        halves.push_back(half);
    }
    return halves;
}

void PrintLateHalves(std::FILE* out, const std::vector<LateHalf>& halves, std::size_t most)
{
    std::array<std::size_t, 5> byStep{};
    std::size_t total = 0;
    double worst = 0;
    for (std::size_t i = 0; i < halves.size(); ++i) {
        const LateHalf& half = halves[i];
        byStep[static_cast<std::size_t>(half.step)] += half.periods;
        total += half.periods;
        worst = std::max(worst, half.entered);
        if (i == most) std::fprintf(out, "  ... and %zu more\n", halves.size() - most);
        if (i >= most) continue;
        std::fprintf(out,
                     "  switch %zu at %.3f s, after %zu period(s) without one: %s (ms after the deadline of the first "
                     "period missed: previous switch returned %+.3f, an event set up to %.3f late, the last at "
                     "%+.3f, thread woke %+.3f, bufferSwitch %+.3f to %+.3f)\n",
                     half.switchNumber, half.atSeconds, half.periods, Describe(half.step), half.previousReturned,
                     half.clockLateness, half.set, half.woke, half.entered, half.returned);
    }
    std::fprintf(out,
                 "Late halves: %zu (the switch before: %zu, the card's clock: %zu, the system's wake: %zu, the driver: "
                 "%zu, not noted: %zu); the latest switch came %.3f ms after its deadline\n",
                 total, byStep[0], byStep[1], byStep[2], byStep[3], byStep[4], worst);
}

}  // namespace hosts
