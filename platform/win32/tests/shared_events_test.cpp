// Events shared with another process. The other side is an event object of
// its own on the same cell: its sets reach this side's waiters only through
// the cell and its bell, as a set in another process does. The last test
// puts the other side in a child process.
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <memory>
#include <new>

#include <gtest/gtest.h>
#include <win32/object_ref.h>
#include <win32/shared_events.h>
#include <win32/thread_probe.h>
#include <windows.h>

#include "kernel_test_support.h"

namespace {

using kernel_test::Handle;
using kernel_test::NewEvent;
using kernel_test::StartThread;

// An event of this process and its other side, on one cell.
struct SharedPair {
    Handle here = NewEvent(false, false);
    Handle there;
    SharedPair()
    {
        auto cell = std::make_shared<win32::SharedEventCell>();
        EXPECT_TRUE(win32::ShareEvent(here.get(), cell));
        there = Handle(win32::OpenSharedEvent(cell));
    }
};

// A thread running one wait, blocked in it once this returns. Its waits are longer
// than Result looks, so a waiter that nothing woke fails rather than times out late.
struct Waiter {
    DWORD id = 0;
    Handle thread;
    explicit Waiter(std::function<DWORD()> wait) : thread((win32::StartWaitProbe(), StartThread(std::move(wait), 0, &id)))
    {
        EXPECT_TRUE(win32::WaitUntilBlocked(id, 0, 5000));
    }
    DWORD Result()
    {
        EXPECT_EQ(WaitForSingleObject(thread.get(), 5000), WAIT_OBJECT_0);
        DWORD code = 0;
        GetExitCodeThread(thread.get(), &code);
        return code;
    }
    bool StillWaiting() { return WaitForSingleObject(thread.get(), 50) == WAIT_TIMEOUT; }
};

// What the probe tells of the set that ended a thread's last wait.
struct SetterSeen {
    LONGLONG setAt, dueAt, wokeAt;
};
SetterSeen SeenBy(const Waiter& waiter)
{
    win32::ThreadWaits waits;
    EXPECT_TRUE(win32::ProbeThread(waiter.id, &waits));
    return {waits.setAt, waits.dueAt, waits.wokeAt};
}

TEST(SharedEvent, ASetOnTheOtherSideWakesAWaiterAndIsTakenOnce)
{
    SharedPair pair;
    Waiter waiter([&] { return WaitForSingleObject(pair.here.get(), 10000); });
    // Set as a card's clock sets it: with the deadline it meant.
    ASSERT_TRUE(win32::ObjectRef::FromHandle(pair.there.get()).SetEvent(12345));
    EXPECT_EQ(waiter.Result(), WAIT_OBJECT_0);
    const SetterSeen seen = SeenBy(waiter);
    EXPECT_EQ(seen.dueAt, 12345);
    EXPECT_GT(seen.setAt, 0);
    EXPECT_LE(seen.setAt, seen.wokeAt);
    const std::vector<win32::NotedWait> noted = win32::NotedWaits(waiter.id);
    ASSERT_EQ(noted.size(), 1u);
    EXPECT_EQ(noted[0].dueAt, 12345);
    EXPECT_EQ(noted[0].leftAt, seen.wokeAt);
    EXPECT_EQ(WaitForSingleObject(pair.here.get(), 0), WAIT_TIMEOUT) << "auto-reset: the wait took it";
    EXPECT_EQ(WaitForSingleObject(pair.there.get(), 0), WAIT_TIMEOUT) << "one state for both sides";
}

TEST(SharedEvent, AWaitForAllReturnsOnlyWhenTheLastIsSetAndTakesEvery)
{
    SharedPair a, b;
    const std::array<HANDLE, 2> both{a.here.get(), b.here.get()};
    Waiter waiter([&] { return WaitForMultipleObjects(2, both.data(), TRUE, 10000); });
    ASSERT_TRUE(win32::ObjectRef::FromHandle(b.there.get()).SetEvent(100));
    EXPECT_TRUE(waiter.StillWaiting());
    ASSERT_TRUE(win32::ObjectRef::FromHandle(a.there.get()).SetEvent(200));
    EXPECT_EQ(waiter.Result(), WAIT_OBJECT_0);
    EXPECT_EQ(SeenBy(waiter).dueAt, 200) << "the last set ended the wait";
    EXPECT_EQ(WaitForSingleObject(a.there.get(), 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(b.there.get(), 0), WAIT_TIMEOUT);
}

TEST(SharedEvent, ASetOnThisSideWakesAWaiterAsWell)
{
    SharedPair a, b;
    const std::array<HANDLE, 2> both{a.here.get(), b.here.get()};
    Waiter waiter([&] { return WaitForMultipleObjects(2, both.data(), TRUE, 10000); });
    ASSERT_TRUE(SetEvent(a.here.get()));
    ASSERT_TRUE(SetEvent(b.here.get()));
    EXPECT_EQ(waiter.Result(), WAIT_OBJECT_0);
}

TEST(SharedEvent, AWaitForAnyOfTwoSharedEventsNamesTheOneSet)
{
    SharedPair a, b;
    const std::array<HANDLE, 2> either{a.here.get(), b.here.get()};
    Waiter waiter([&] { return WaitForMultipleObjects(2, either.data(), FALSE, 10000); });
    ASSERT_TRUE(SetEvent(b.there.get()));
    EXPECT_EQ(waiter.Result(), WAIT_OBJECT_0 + 1);
}

// The waiter for both found the shared event set and sleeps on its own bell for the
// local one; once another thread takes the shared event, a set from the other side
// must reach the waiter again.
TEST(SharedEvent, AWaiterForAllHearsASharedEventThatWasTakenAndSetAgain)
{
    SharedPair shared;
    Handle local = NewEvent(false, false);
    ASSERT_TRUE(SetEvent(shared.there.get()));
    const std::array<HANDLE, 2> both{shared.here.get(), local.get()};
    Waiter waiter([&] { return WaitForMultipleObjects(2, both.data(), TRUE, 10000); });
    ASSERT_EQ(WaitForSingleObject(shared.here.get(), 0), WAIT_OBJECT_0);
    ASSERT_TRUE(SetEvent(local.get()));
    EXPECT_TRUE(waiter.StillWaiting());
    ASSERT_TRUE(SetEvent(shared.there.get()));
    EXPECT_EQ(waiter.Result(), WAIT_OBJECT_0);
}

// Two periods set before the wait took them, the first long after it was due: the
// wait that takes both tells how late the worse came, though the last was on time,
// and is timed from the first, which made the event signalled.
TEST(SharedEvent, AWaitTellsHowLateTheSetsItTookCame)
{
    constexpr LONGLONG kEarly = 1'000'000'000;  // a second before its deadline, on any machine
    win32::StartWaitProbe();
    SharedPair pair;
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    const LONGLONG firstDue = now.QuadPart - 5'000'000;  // 5 ms late
    const win32::ObjectRef there = win32::ObjectRef::FromHandle(pair.there.get());
    ASSERT_TRUE(there.SetEvent(firstDue));
    QueryPerformanceCounter(&now);
    ASSERT_TRUE(there.SetEvent(now.QuadPart + kEarly));
    ASSERT_EQ(WaitForSingleObject(pair.here.get(), 0), WAIT_OBJECT_0);
    win32::ThreadWaits waits;
    ASSERT_TRUE(win32::ProbeThread(GetCurrentThreadId(), &waits));
    EXPECT_GE(waits.lateness, 5'000'000);
    EXPECT_LT(waits.lateness, 1'000'000'000);
    EXPECT_EQ(waits.dueAt, firstDue) << "the first set's";
    EXPECT_LE(waits.setAt, now.QuadPart);
    // Taken: the next set starts afresh.
    QueryPerformanceCounter(&now);
    ASSERT_TRUE(there.SetEvent(now.QuadPart + kEarly));
    ASSERT_EQ(WaitForSingleObject(pair.here.get(), 0), WAIT_OBJECT_0);
    ASSERT_TRUE(win32::ProbeThread(GetCurrentThreadId(), &waits));
    EXPECT_EQ(waits.lateness, 0);
}

TEST(SharedEvent, SharingKeepsTheStateAndSharingAgainMovesIt)
{
    Handle event = NewEvent(true, true);
    auto first = std::make_shared<win32::SharedEventCell>();
    ASSERT_TRUE(win32::ShareEvent(event.get(), first));
    EXPECT_EQ(first->signalled.load(), 1u);
    EXPECT_EQ(win32::SharedCellOf(event.get()), first);
    auto second = std::make_shared<win32::SharedEventCell>();
    ASSERT_TRUE(win32::ShareEvent(event.get(), second));
    EXPECT_EQ(second->signalled.load(), 1u);
    EXPECT_EQ(first.use_count(), 1) << "the old cell is let go";
    // Manual reset stays set through waits on this side.
    EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_OBJECT_0);

    Handle mutex(CreateMutexA(nullptr, FALSE, nullptr));
    SetLastError(0);
    EXPECT_FALSE(win32::ShareEvent(mutex.get(), second));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(win32::SharedCellOf(mutex.get()), nullptr);
}

TEST(SharedEvent, ASetInAChildProcessWakesTheParent)
{
    void* memory = mmap(nullptr, sizeof(win32::SharedEventCell), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS,
                        -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    auto* cell = new (memory) win32::SharedEventCell;
    Handle event = NewEvent(false, false);
    ASSERT_TRUE(win32::ShareEvent(event.get(), std::shared_ptr<win32::SharedEventCell>(cell, [](auto*) {})));

    // Sets it a little later, most likely while this side sleeps on the bell.
    const pid_t setter = fork();
    ASSERT_NE(setter, -1);
    if (setter == 0) {
        usleep(20'000);
        HANDLE there = win32::OpenSharedEvent(std::shared_ptr<win32::SharedEventCell>(cell, [](auto*) {}));
        _exit(there != nullptr && SetEvent(there) ? 0 : 1);
    }
    EXPECT_EQ(WaitForSingleObject(event.get(), 5000), WAIT_OBJECT_0);
    int status = -1;
    ASSERT_EQ(waitpid(setter, &status, 0), setter);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    event.reset();
    munmap(memory, sizeof(win32::SharedEventCell));
}

}  // namespace
