// An event: auto-reset (a wait takes it) or manual-reset (stays set until
// reset). Its state is a flag of its own, or a cell it shares with another
// process (win32/shared_events.h).
#pragma once

#include <memory>

#include "wait_model.h"
#include "win32/shared_events.h"

namespace win32 {

class EventObject final : public Waitable {
public:
    EventObject(bool manualReset, bool initialState) : manualReset_(manualReset), signalled_(initialState) {}
    // An auto-reset event whose state is the cell, as the other process left it.
    explicit EventObject(std::shared_ptr<SharedEventCell> cell)
        : manualReset_(false), signalled_(false), cell_(std::move(cell))
    {
    }

    ObjectKind Kind() const noexcept override { return ObjectKind::Event; }
    bool IsSignalledFor(const ThreadObject&) const override;
    bool Acquire(ThreadObject&) override;
    std::atomic<std::uint32_t>* SharedBell() const noexcept override { return cell_ ? &cell_->bell : nullptr; }

    SetStamps Stamps() const override;

    // These take the wait lock.
    void Set(LONGLONG dueAt = 0);
    void Reset();
    // Wakes whoever waits now (all for manual reset, one for auto reset) and leaves the event reset.
    void Pulse();
    // The event's state moves into the cell.
    void Share(std::shared_ptr<SharedEventCell> cell);
    std::shared_ptr<SharedEventCell> Cell() const;

private:
    // Under the wait lock.
    void SetLocked(LONGLONG dueAt = 0);
    // Resets; the waiters of `taker` (who took the event) need not look again.
    void Clear(const ThreadObject* taker = nullptr);

    const bool manualReset_;
    bool signalled_;  // under the wait lock, while no cell is shared
    LONGLONG setAt_ = 0, dueAt_ = 0, lateness_ = 0, takenLateness_ = 0;  // likewise
    std::shared_ptr<SharedEventCell> cell_;
};

}  // namespace win32
