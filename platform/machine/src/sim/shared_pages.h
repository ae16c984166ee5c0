// Memory the card shares with a client: pipe buffers and position counters.
// The card's records carry addresses as 32-bit words, so the pages lie below
// 4 GiB; they are zero-filled and stay where they are until released. A
// client in another process maps the same pages through their descriptor.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/shared_memory.h"

namespace machine::sim {

class SharedPages {
public:
    SharedPages() = default;
    // Whole pages covering `bytes`; an empty object when no such memory can be had.
    static SharedPages Allocate(std::size_t bytes);
    ~SharedPages();
    SharedPages(SharedPages&& other) noexcept = default;
    SharedPages& operator=(SharedPages&& other) noexcept;
    SharedPages(const SharedPages&) = delete;
    SharedPages& operator=(const SharedPages&) = delete;

    explicit operator bool() const noexcept { return static_cast<bool>(memory_); }
    std::byte* Data() const noexcept { return memory_.Data(); }
    std::size_t Size() const noexcept { return memory_.Size(); }
    // The address as the card's records carry it.
    std::uint32_t Address() const noexcept { return memory_.Address(); }

    // A descriptor of the live pages at `address`, for a client in another process;
    // empty when no pages lie there.
    static UniqueFd DescriptorAt(std::uint32_t address);

private:
    void Release() noexcept;

    SharedMemory memory_;
};

}  // namespace machine::sim
