// Parking, satisfying and timing out waits.
#include "wait_model.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <optional>

#include "futex.h"
#include "immortal.h"
#include "performance_count.h"
#include "thread_object.h"
#include "thread_probe.h"

namespace win32 {

struct WaitBlock {
    ThreadObject& thread;
    std::span<const std::shared_ptr<Waitable>> objects;
    bool waitAll;
    bool done = false;
    DWORD result = WAIT_TIMEOUT;
    // What the waiter sleeps on; whoever satisfies the block rings it.
    std::atomic<std::uint32_t>* bell = &thread.Bell();
    WordScope scope = WordScope::Process;
    // A waiter that no one bell can wake in time looks again this often.
    std::optional<std::chrono::nanoseconds> lookAgain;
    // For the probe: the set that satisfied the block, as it stood then. A set that comes
    // before the waiter runs again must not pass for the one it waited for.
    Waitable::SetStamps setter;
};

RealTimeMutex& WaitLock()
{
    static Immortal<RealTimeMutex> lock;
    return *lock;
}

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);
// A wait for any of several events that other processes set has no one bell
// to sleep on; nothing of the system waits so, and such a wait polls.
constexpr std::chrono::milliseconds kPollShared{1};

// Under the wait lock, for the probe: the set that ended a satisfied wait.
Waitable::SetStamps SetterOf(const WaitBlock& block);

// Under the wait lock: takes the objects the block waits for when it can be
// satisfied now, and records the result.
bool TrySatisfy(WaitBlock& block)
{
    const auto objects = block.objects;
    if (block.waitAll) {
        for (const auto& object : objects)
            if (!object->IsSignalledFor(block.thread)) return false;
        std::size_t abandoned = kNone;
        for (std::size_t i = 0; i < objects.size(); ++i)
            if (objects[i]->Acquire(block.thread) && abandoned == kNone) abandoned = i;
        block.result = abandoned == kNone ? WAIT_OBJECT_0 : WAIT_ABANDONED_0 + static_cast<DWORD>(abandoned);
    } else {
        std::size_t i = 0;
        while (i < objects.size() && !objects[i]->IsSignalledFor(block.thread)) ++i;
        if (i == objects.size()) return false;
        const DWORD base = objects[i]->Acquire(block.thread) ? WAIT_ABANDONED_0 : WAIT_OBJECT_0;
        block.result = base + static_cast<DWORD>(i);
    }
    block.done = true;
    if (WaitProbeStarted()) block.setter = SetterOf(block);
    return true;
}

// Under the wait lock, for the probe: a wait satisfied, its setter and its return.
void NoteSatisfied(const WaitBlock& block, ThreadWaits& probe, bool blocked)
{
    probe.leftAt = ReadPerformanceCount();
    probe.setAt = block.setter.setAt;
    probe.dueAt = block.setter.dueAt;
    probe.lateness = block.setter.lateness;
    NoteWait(block.thread.Id(),
             {probe.setAt, probe.dueAt, probe.lateness, probe.enteredAt, probe.leftAt, blocked});
}

Waitable::SetStamps SetterOf(const WaitBlock& block)
{
    Waitable::SetStamps setter;
    const DWORD base = block.result >= WAIT_ABANDONED_0 ? WAIT_ABANDONED_0 : WAIT_OBJECT_0;
    const std::size_t first = block.waitAll ? 0 : block.result - base;
    const std::size_t last = block.waitAll ? block.objects.size() : first + 1;
    for (std::size_t i = first; i < last && i < block.objects.size(); ++i) {
        const Waitable::SetStamps stamps = block.objects[i]->Stamps();
        setter.lateness = std::max(setter.lateness, stamps.lateness);
        if (stamps.setAt < setter.setAt) continue;
        setter.setAt = stamps.setAt;
        setter.dueAt = stamps.dueAt;
    }
    return setter;
}

void Ring(WaitBlock& block)
{
    block.bell->fetch_add(1);
    WakeWord(*block.bell, block.scope == WordScope::Shared ? INT_MAX : 1, block.scope);
}

// Under the wait lock: where the block sleeps. Its thread's own bell, unless it
// waits on objects another process sets: then the bell of one of those that
// must still come (all of them must, for a wait on all), which every local
// waker of the block rings too. True when the block waits on such an object.
bool ChooseBell(WaitBlock& block)
{
    std::atomic<std::uint32_t>* first = nullptr;
    std::atomic<std::uint32_t>* pending = nullptr;
    std::size_t shared = 0;
    for (const auto& object : block.objects) {
        std::atomic<std::uint32_t>* bell = object->SharedBell();
        if (bell == nullptr) continue;
        ++shared;
        if (first == nullptr) first = bell;
        if (pending == nullptr && !object->IsSignalledFor(block.thread)) pending = bell;
    }
    block.lookAgain.reset();
    std::atomic<std::uint32_t>* bell = block.waitAll ? pending : first;
    if (bell == nullptr) {
        // Every shared object is set: what remains is this process's to signal, and
        // an object taken back from here rouses its waiters.
        block.bell = &block.thread.Bell();
        block.scope = WordScope::Process;
    } else {
        block.bell = bell;
        block.scope = WordScope::Shared;
        if (!block.waitAll && shared > 1) block.lookAgain = kPollShared;
    }
    return shared != 0;
}

}  // namespace

void Park(WaitBlock& block)
{
    for (const auto& object : block.objects) object->waiters_.push_back(&block);
}

void Unpark(WaitBlock& block)
{
    for (const auto& object : block.objects) {
        auto& waiters = object->waiters_;
        waiters.erase(std::find(waiters.begin(), waiters.end(), &block));
    }
}

void Waitable::WakeWaiters()
{
    // Unpark erases the satisfied block from this list too, so the next block
    // then sits at the same position.
    for (std::size_t k = 0; k < waiters_.size();) {
        WaitBlock& block = *waiters_[k];
        if (!TrySatisfy(block)) {
            ++k;
            continue;
        }
        Unpark(block);
        // Rung under the lock: the block lives on the waiter's stack, and the
        // waiter cannot leave before it has the lock again.
        Ring(block);
    }
}

void Waitable::RouseWaiters(const ThreadObject* except)
{
    for (WaitBlock* block : waiters_)
        if (&block->thread != except) Ring(*block);
}

DWORD WaitForObjects(std::span<const std::shared_ptr<Waitable>> objects, bool waitAll, DWORD milliseconds)
{
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> deadline;
    if (milliseconds != INFINITE) deadline = Clock::now() + std::chrono::milliseconds(milliseconds);

    WaitBlock block{CurrentThreadObjectRef(), objects, waitAll};
    const bool probing = WaitProbeStarted();
    const LONGLONG enteredAt = probing ? ReadPerformanceCount() : 0;
    std::unique_lock lock(WaitLock());
    ThreadWaits& probe = block.thread.Waits();
    if (probing) {
        ++probe.waitsEntered;
        probe.enteredAt = enteredAt;
    }
    if (TrySatisfy(block) || milliseconds == 0) {
        if (probing) {
            if (block.done) NoteSatisfied(block, probe, false);
            else probe.leftAt = ReadPerformanceCount();
        }
        return block.result;
    }
    Park(block);
    if (probing) {
        probe.blocked = true;
        ProbeChanged();
    }
    while (!block.done) {
        const bool shared = ChooseBell(block);
        const std::uint32_t rung = block.bell->load();
        // Another process's set satisfies no block here: look again once the bell is read.
        if (shared && TrySatisfy(block)) {
            Unpark(block);
            break;
        }
        std::optional<std::chrono::nanoseconds> timeout = block.lookAgain;
        if (deadline) {
            const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(*deadline - Clock::now());
            if (left.count() <= 0) {
                Unpark(block);
                break;
            }
            timeout = timeout ? std::min(*timeout, left) : left;
        }
        lock.unlock();
        SleepOnWord(*block.bell, rung, timeout, block.scope);
        lock.lock();
    }
    if (probing) {
        probe.blocked = false;
        if (block.done) NoteSatisfied(block, probe, true);
        else probe.leftAt = ReadPerformanceCount();
        probe.wokeAt = probe.leftAt;
    }
    return block.result;
}

}  // namespace win32
