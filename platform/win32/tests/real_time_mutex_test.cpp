// The priority-inheriting lock, on one processor: an ordinary thread holds it,
// a real-time thread spins, and a more urgent one asks for the lock. Without
// inheritance the holder never runs until the spinner is done; with it the
// holder runs at once, lets go, and the urgent thread has the lock while the
// spinner still spins. Each thread's order is the scheduler's rule, not a race.
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "win32/real_time_mutex.h"

namespace {

// Runs `body` on a thread bound to processor 0 with the policy and priority given;
// false when the system refuses them (no real-time scheduling for this user).
template <class Body>
bool StartOnProcessorZero(pthread_t& thread, int policy, int priority, Body& body)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    cpu_set_t processors;
    CPU_ZERO(&processors);
    CPU_SET(0, &processors);
    pthread_attr_setaffinity_np(&attributes, sizeof processors, &processors);
    pthread_attr_setinheritsched(&attributes, PTHREAD_EXPLICIT_SCHED);
    pthread_attr_setschedpolicy(&attributes, policy);
    sched_param parameter{};
    parameter.sched_priority = priority;
    pthread_attr_setschedparam(&attributes, &parameter);
    const int error = pthread_create(
        &thread, &attributes, [](void* b) -> void* { (*static_cast<Body*>(b))(); return nullptr; }, &body);
    pthread_attr_destroy(&attributes);
    return error == 0;
}

TEST(RealTimeMutex, AnUrgentWaiterLiftsTheHolderAboveASpinnerBetweenThem)
{
    if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "needs a processor besides the one the threads share";
    win32::RealTimeMutex mutex;
    std::atomic<bool> held{false}, spinning{false}, spun{false}, urgentHadItWhileSpinning{false};

    auto holder = [&] {
        std::lock_guard guard(mutex);
        held = true;
        // Lets go once the spinner spins, which takes the processor from it.
        while (!spinning) {
        }
    };
    auto spinner = [&] {
        spinning = true;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (std::chrono::steady_clock::now() < end) {
        }
        spun = true;
    };
    auto urgent = [&] {
        std::lock_guard guard(mutex);
        urgentHadItWhileSpinning = !spun;
    };

    pthread_t holderThread, spinnerThread, urgentThread;
    ASSERT_TRUE(StartOnProcessorZero(holderThread, SCHED_OTHER, 0, holder));
    while (!held) std::this_thread::yield();
    const int low = sched_get_priority_min(SCHED_FIFO);
    if (!StartOnProcessorZero(spinnerThread, SCHED_FIFO, low + 1, spinner)) {
        spinning = true;  // the holder lets go
        pthread_join(holderThread, nullptr);
        GTEST_SKIP() << "the system gives this user no real-time scheduling";
    }
    while (!spinning) std::this_thread::yield();
    ASSERT_TRUE(StartOnProcessorZero(urgentThread, SCHED_FIFO, low + 2, urgent));
    pthread_join(urgentThread, nullptr);
    pthread_join(spinnerThread, nullptr);
    pthread_join(holderThread, nullptr);
    EXPECT_TRUE(urgentHadItWhileSpinning) << "the holder waited for the spinner";
}

}  // namespace
