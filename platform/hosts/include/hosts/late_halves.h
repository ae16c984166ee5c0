// Which step of a period's road came late, for every half the host missed
// or got twice while streaming: the card's clock setting the period's event,
// the switch thread's wake on it, the driver before the switch, or the
// switch before it still running, as the switches noted them (the wait
// probe's times of the wait each switch woke from). A step that is the
// system's, a wake it gave late, is named as such, never hidden.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "hosts/asio_callbacks.h"

namespace hosts {

enum class LateStep { PreviousSwitch, Clock, Wake, Driver, None };

struct LateHalf {
    std::size_t switchNumber = 0;  // among the switches after the pre-fills
    std::size_t periods = 1;       // the periods before it that got no switch
    double atSeconds = 0;          // since the first switch
    LateStep step = LateStep::None;
    // Milliseconds after the deadline of the first period that got no switch of its own.
    double previousReturned = 0, set = 0, woke = 0, entered = 0, returned = 0;
    double clockLateness = 0;  // ms: the most the card's clock set one of these periods late
};

// The switches of one stretch at `size` frames and `rate` that came after a period
// with no switch of its own (the card's deadlines of their wakes more than a period
// apart) or that took a half out of turn; each switch's record must carry its wake
// (AsioStreamOptions::noteWakes).
std::vector<LateHalf> FindLateHalves(const std::vector<hosts::AsioSwitchRecord>& records, long size, double rate);

// A line for each (the first `most` of them), then one line that sums them up.
void PrintLateHalves(std::FILE* out, const std::vector<LateHalf>& halves, std::size_t most = 40);

}  // namespace hosts
