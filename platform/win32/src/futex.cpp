// Futex calls. A word of the process's own memory uses the private futex,
// which the kernel finds without looking up a shared mapping.
#include "futex.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>

namespace win32 {
namespace {

// The syscall gets the atomic's address as a plain word, so the atomic must be exactly that word,
// with no lock stored beside it.
static_assert(std::atomic<std::uint32_t>::is_always_lock_free && sizeof(std::atomic<std::uint32_t>) == 4,
              "a futex word is a plain 32-bit word");

int Operation(int operation, WordScope scope) noexcept
{
    // Process words add FUTEX_PRIVATE_FLAG. Shared words keep the plain operation, so a waker in
    // another process that maps the page reaches them.
    return scope == WordScope::Process ? operation | FUTEX_PRIVATE_FLAG : operation;
}

}  // namespace

void SleepOnWord(std::atomic<std::uint32_t>& word, std::uint32_t expected,
                 std::optional<std::chrono::nanoseconds> timeout, WordScope scope) noexcept
{
    timespec relative{};
    if (timeout) {
        // A negative timeout is clamped to zero so the kernel gets a valid timespec. For example,
        // 1'500'000'000 ns gives tv_sec 1 and tv_nsec 500'000'000.
        const auto nanoseconds = std::max<std::int64_t>(timeout->count(), 0);
        relative.tv_sec = static_cast<time_t>(nanoseconds / 1'000'000'000);
        relative.tv_nsec = static_cast<long>(nanoseconds % 1'000'000'000);
    }
    ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), Operation(FUTEX_WAIT, scope), expected,
              timeout ? &relative : nullptr, nullptr, 0);
}

void WakeWord(std::atomic<std::uint32_t>& word, int count, WordScope scope) noexcept
{
    ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), Operation(FUTEX_WAKE, scope), count, nullptr,
              nullptr, 0);
}

}  // namespace win32
