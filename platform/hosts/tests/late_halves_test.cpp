// Which step a late half is blamed on, from the times the switches noted: a
// stream of 64-frame periods at 48 kHz (1.333 ms) in which one thing goes
// wrong at the fifth period, a case each.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "hosts/late_halves.h"

namespace {

constexpr long kSize = 64;
constexpr double kRate = 48000;
constexpr std::int64_t kPeriod = 1'333'333;  // ns
constexpr std::int64_t kUs = 1000;

// Switch n (after the two pre-fills, which come at once) for period k: due at k periods,
// set 50 µs later, woken 30 µs after that, entered 10 µs later and back 20 µs later.
hosts::AsioSwitchRecord OnTime(std::size_t n, std::int64_t period)
{
    hosts::AsioSwitchRecord record;
    record.index = static_cast<LONG>(n % 2);
    record.samplePosition = n * kSize;
    record.dueAt = period * kPeriod;
    record.setAt = record.dueAt + 50 * kUs;
    record.wokeAt = record.setAt + 30 * kUs;
    record.entered = record.wokeAt + 10 * kUs;
    record.returned = record.entered + 20 * kUs;
    return record;
}

// Ten switches, switch 6 the one after the trouble; `trouble` changes the records.
std::vector<hosts::AsioSwitchRecord> Stream(const std::function<void(std::vector<hosts::AsioSwitchRecord>&)>& trouble)
{
    std::vector<hosts::AsioSwitchRecord> records;
    for (std::size_t n = 0; n < 10; ++n) records.push_back(OnTime(n, n < 2 ? 0 : static_cast<std::int64_t>(n) - 1));
    trouble(records);
    return records;
}

// Switch 6 comes for period 6, not 5: period 5 had none of its own.
void Skip(hosts::AsioSwitchRecord& record) { record = OnTime(6, 6); }

struct Case {
    const char* name;
    std::function<void(std::vector<hosts::AsioSwitchRecord>&)> trouble;
    hosts::LateStep blamed;
};

TEST(LateHalves, EachLateHalfIsBlamedOnTheStepThatCameLate)
{
    const Case cases[] = {
        {"the card's clock set period 5 and 6 together, 2 ms late",
         [](auto& r) {
             Skip(r[6]);
             r[6].setAt = r[6].dueAt + 700 * kUs, r[6].wokeAt = r[6].setAt + 30 * kUs;
             r[6].entered = r[6].wokeAt + 10 * kUs, r[6].returned = r[6].entered + 20 * kUs;
             r[6].clockLateness = 2 * kPeriod;
         },
         hosts::LateStep::Clock},
        {"the sets came in time, the thread woke 1.6 ms after period 5's",
         [](auto& r) {
             Skip(r[6]);
             r[6].wokeAt = r[6].setAt + 100 * kUs, r[6].entered = r[6].wokeAt + 10 * kUs;
             r[6].returned = r[6].entered + 20 * kUs;
         },
         hosts::LateStep::Wake},
        {"the driver took 0.9 ms from the wake to the switch",
         [](auto& r) {
             Skip(r[6]);
             r[6].setAt = r[6].dueAt - kPeriod + 50 * kUs, r[6].wokeAt = r[6].setAt + 30 * kUs;
             r[6].entered = r[6].wokeAt + 900 * kUs, r[6].returned = r[6].entered + 20 * kUs;
         },
         hosts::LateStep::Driver},
        {"the switch for period 4 ran 2 ms",
         [](auto& r) {
             r[5].returned = r[5].entered + 2 * kPeriod;
             Skip(r[6]);
         },
         hosts::LateStep::PreviousSwitch},
        {"the switch for period 4 began late, its own wake late",
         [](auto& r) {
             r[5].wokeAt = r[5].setAt + 1200 * kUs, r[5].entered = r[5].wokeAt + 10 * kUs;
             r[5].returned = r[5].entered + 20 * kUs;
             Skip(r[6]);
         },
         hosts::LateStep::Wake},
        {"no wake noted, the sample position a period ahead: blamed on nothing",
         [](auto& r) {
             for (std::size_t n = 0; n < r.size(); ++n) {
                 r[n].dueAt = 0;
                 if (n >= 6) r[n].samplePosition += kSize;
             }
         },
         hosts::LateStep::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<hosts::LateHalf> late = hosts::FindLateHalves(Stream(c.trouble), kSize, kRate);
        ASSERT_EQ(late.size(), 1u);
        EXPECT_EQ(late[0].switchNumber, 4u);
        EXPECT_EQ(late[0].step, c.blamed);
    }
    EXPECT_TRUE(hosts::FindLateHalves(Stream([](auto&) {}), kSize, kRate).empty()) << "every period on time";
}

TEST(LateHalves, ABurstCountsEveryPeriodItSkipped)
{
    auto records = Stream([](auto&) {});
    // Periods 5, 6 and 7 had no switch; from period 8 on each has its own again.
    for (std::size_t n = 6; n < records.size(); ++n) records[n] = OnTime(n, static_cast<std::int64_t>(n) + 2);
    records[6].clockLateness = 4 * kPeriod;
    const std::vector<hosts::LateHalf> late = hosts::FindLateHalves(records, kSize, kRate);
    ASSERT_EQ(late.size(), 1u);
    EXPECT_EQ(late[0].periods, 3u);
    EXPECT_NEAR(late[0].set, 3 * 1.333333 + 0.05, 0.001) << "ms after period 5's deadline";
    EXPECT_EQ(late[0].step, hosts::LateStep::Clock);
}

}  // namespace
