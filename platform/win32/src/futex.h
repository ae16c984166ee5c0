// The kernel's wait on a 32-bit word, which every blocking wait of the layer
// sleeps in. A word in memory that another process maps is woken from there
// too, so an event whose state two processes share wakes either side's
// waiters without a go-between.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

namespace win32 {

enum class WordScope { Process, Shared };

// Sleeps while `word` holds `expected`, at most `timeout` (none: until woken).
// Returns early on a wake, a signal or a changed word; the caller checks why.
void SleepOnWord(std::atomic<std::uint32_t>& word, std::uint32_t expected,
                 std::optional<std::chrono::nanoseconds> timeout, WordScope scope) noexcept;
// Wakes up to `count` sleepers of `word`.
void WakeWord(std::atomic<std::uint32_t>& word, int count, WordScope scope) noexcept;

}  // namespace win32
