// The card's clock thread, from its start to its join. It runs as the
// card's crystal does, ahead of everything the programs run: real-time
// scheduling above the drivers' time-critical threads, where the system
// grants it; where it does not, the clock says so once and runs on as an
// ordinary thread.
#include "card_clock.h"

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <utility>

namespace machine::sim {
namespace {

// Above the drivers' time-critical threads, which the Win32 layer runs at the lowest
// real-time priority but one.
constexpr int kClockPriorityAboveLowest = 10;

std::atomic<bool> refused{false};

void RunInRealTime(std::thread& thread)
{
    sched_param param{};
    param.sched_priority = sched_get_priority_min(SCHED_FIFO) + kClockPriorityAboveLowest;
    const int error =
        refused ? EPERM : pthread_setschedparam(thread.native_handle(), SCHED_FIFO, &param);
    static std::atomic<bool> told{false};
    if (error != 0 && !told.exchange(true))
        std::fprintf(stderr, "zavo machine: the cards' clocks run without real-time scheduling (%s)\n",
                     std::strerror(error));
}

}  // namespace

bool CardClock::Start(std::function<void()> loop)
{
    if (thread_.joinable()) return true;
    try {
        thread_ = std::thread(std::move(loop));
    } catch (const std::system_error&) {
        return false;
    }
    RunInRealTime(thread_);
    return true;
}

void CardClock::Stop()
{
    {
        std::lock_guard guard(cardLock_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

}  // namespace machine::sim

void machine::RefuseRealTimeScheduling(bool refuse) { machine::sim::refused = refuse; }
