// Events: CreateEventA, SetEvent, ResetEvent, PulseEvent, and events shared
// with another process.
#include "event_object.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "futex.h"
#include "performance_count.h"
#include "named_objects.h"

namespace win32 {

bool EventObject::IsSignalledFor(const ThreadObject&) const
{
    return cell_ ? cell_->signalled.load() != 0 : signalled_;
}

bool EventObject::Acquire(ThreadObject& thread)
{
    // The wait takes the lateness of the sets it ends, for the probe.
    if (cell_) {
        const LONGLONG lateness = manualReset_ ? cell_->lateness.load(std::memory_order_relaxed)
                                               : cell_->lateness.exchange(0, std::memory_order_relaxed);
        cell_->takenLateness.store(lateness, std::memory_order_relaxed);
    } else {
        takenLateness_ = lateness_;
        if (!manualReset_) lateness_ = 0;
    }
    if (!manualReset_) Clear(&thread);
    return false;
}

EventObject::SetStamps EventObject::Stamps() const
{
    if (!cell_) return {setAt_, dueAt_, takenLateness_};
    return {cell_->setAt.load(std::memory_order_relaxed), cell_->dueAt.load(std::memory_order_relaxed),
            cell_->takenLateness.load(std::memory_order_relaxed)};
}

void EventObject::SetLocked(LONGLONG dueAt)
{
    const LONGLONG now = ReadPerformanceCount();
    const LONGLONG late = dueAt != 0 && now > dueAt ? now - dueAt : 0;
    // The stamps are the set that made the event signalled: one that finds it set
    // already is not what a late waiter waited for.
    if (cell_) {
        // The other process's waiters sleep on the bell; ours are satisfied below.
        if (cell_->signalled.load() == 0) {
            cell_->setAt.store(now, std::memory_order_relaxed);
            cell_->dueAt.store(dueAt, std::memory_order_relaxed);
        }
        // One setter a cell, the card's clock, so a plain raise will do.
        if (late > cell_->lateness.load(std::memory_order_relaxed))
            cell_->lateness.store(late, std::memory_order_relaxed);
        cell_->signalled.store(1);
        cell_->bell.fetch_add(1);
        WakeWord(cell_->bell, INT_MAX, WordScope::Shared);
    } else {
        if (!signalled_) {
            setAt_ = now;
            dueAt_ = dueAt;
        }
        signalled_ = true;
        lateness_ = std::max(lateness_, late);
    }
    WakeWaiters();
}

void EventObject::Clear(const ThreadObject* taker)
{
    if (!cell_) {
        signalled_ = false;
        return;
    }
    // A waiter for all of several objects that found this one set sleeps on another
    // bell; now that it must come again, the waiter chooses afresh.
    if (cell_->signalled.exchange(0) != 0) RouseWaiters(taker);
}

void EventObject::Set(LONGLONG dueAt)
{
    std::lock_guard guard(WaitLock());
    SetLocked(dueAt);
}

void EventObject::Reset()
{
    std::lock_guard guard(WaitLock());
    Clear();
}

void EventObject::Pulse()
{
    std::lock_guard guard(WaitLock());
    SetLocked();
    Clear();
}

void EventObject::Share(std::shared_ptr<SharedEventCell> cell)
{
    std::shared_ptr<SharedEventCell> previous;
    std::lock_guard guard(WaitLock());
    const bool wasSignalled = cell_ ? cell_->signalled.load() != 0 : signalled_;
    previous = std::exchange(cell_, std::move(cell));
    if (cell_) cell_->signalled.store(wasSignalled ? 1 : 0);
    else signalled_ = wasSignalled;
    RouseWaiters();  // parked waiters sleep on the old bell
}

std::shared_ptr<SharedEventCell> EventObject::Cell() const
{
    std::lock_guard guard(WaitLock());
    return cell_;
}

}  // namespace win32

namespace {

template <class Operation>
BOOL WithEvent(HANDLE handle, Operation operation)
{
    auto event = win32::ObjectOfHandle<win32::EventObject>(handle);
    if (!event) return FALSE;
    operation(*event);
    return TRUE;
}

}  // namespace

namespace win32 {

BOOL ShareEvent(HANDLE event, std::shared_ptr<SharedEventCell> cell)
{
    return WithEvent(event, [&](EventObject& object) { object.Share(std::move(cell)); });
}

std::shared_ptr<SharedEventCell> SharedCellOf(HANDLE event)
{
    const auto object = LookupHandleAs<EventObject>(event);
    return object ? object->Cell() : nullptr;
}

HANDLE OpenSharedEvent(std::shared_ptr<SharedEventCell> cell)
{
    return InsertHandle(std::make_shared<EventObject>(std::move(cell)));
}

}  // namespace win32

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR name)
{
    using namespace win32;
    return CreateKernelObject<EventObject>(
        name, [=] { return std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE); });
}

BOOL SetEvent(HANDLE handle)
{
    return WithEvent(handle, [](win32::EventObject& event) { event.Set(); });
}

BOOL ResetEvent(HANDLE handle)
{
    return WithEvent(handle, [](win32::EventObject& event) { event.Reset(); });
}

BOOL PulseEvent(HANDLE handle)
{
    return WithEvent(handle, [](win32::EventObject& event) { event.Pulse(); });
}
