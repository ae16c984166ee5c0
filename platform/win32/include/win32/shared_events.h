// Events that two processes share, as the kernel shares an event between
// every process holding a handle to it: the event's state lives in a cell of
// memory both processes map, and a set in either wakes the waiters of both.
// Who maps the memory, and how the other process learns of the cell, is the
// caller's business.
//
//     // this process: the event it waits on keeps its state in the cell
//     ShareEvent(event, cell);
//     // the other process, on the same cell mapped there
//     HANDLE remote = OpenSharedEvent(cellThere);
//     SetEvent(remote);   // wakes the first process's wait on `event`
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "win32/types.h"

namespace win32 {

struct SharedEventCell {
    std::atomic<std::uint32_t> signalled{0};
    std::atomic<std::uint32_t> bell{0};  // rung by every set; waiters sleep on it
    // For the wait probe of either side: the performance counter when the event was last
    // set and when its setter meant to set it (0 when it said nothing); how late the
    // latest of the sets a wait has not taken yet came, and the sets the last wait took.
    std::atomic<std::int64_t> setAt{0};
    std::atomic<std::int64_t> dueAt{0};
    std::atomic<std::int64_t> lateness{0};
    std::atomic<std::int64_t> takenLateness{0};
};
static_assert(sizeof(SharedEventCell) == 40 && std::atomic<std::uint32_t>::is_always_lock_free &&
                  std::atomic<std::int64_t>::is_always_lock_free,
              "a cell is plain words of shared memory");

// From now on the event behind `event` keeps its state in `cell` (its state so
// far moves there) and holds the cell while it lives, dropping any cell it
// shared before. FALSE with ERROR_INVALID_HANDLE when `event` is no event.
BOOL ShareEvent(HANDLE event, std::shared_ptr<SharedEventCell> cell);
// The cell the event behind `event` shares, or null.
std::shared_ptr<SharedEventCell> SharedCellOf(HANDLE event);
// A new auto-reset event whose state is `cell`; NULL when no handle can be had.
HANDLE OpenSharedEvent(std::shared_ptr<SharedEventCell> cell);

}  // namespace win32
