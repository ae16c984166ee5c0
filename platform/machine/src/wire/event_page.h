// The page of event cells a program shares with the service: the events it
// registers as transport events keep their state here, so that the card's
// clock in the service sets them directly. The program hands out the slots;
// the service counts its holders in each, and a slot is used again only when
// both sides have let it go.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "win32/shared_events.h"

namespace machine::wire {

struct EventSlot {
    win32::SharedEventCell cell;
    std::atomic<std::uint32_t> holders;  // the service's events on the cell
    std::atomic<std::uint32_t> taken;    // the program's event on the cell
};
static_assert(sizeof(EventSlot) == 48);
static_assert(offsetof(EventSlot, holders) == 40 && offsetof(EventSlot, taken) == 44);

inline constexpr std::size_t kEventPageBytes = 64 * 1024;
inline constexpr std::uint32_t kEventSlots = kEventPageBytes / sizeof(EventSlot);

}  // namespace machine::wire
