// Memory that two processes map: a memfd, mapped shared. The card's records
// carry addresses as 32-bit words, so memory they name lies below 4 GiB.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/unique_fd.h"

namespace machine {

enum class Placement { Anywhere, Below4GiB };

class SharedMemory {
public:
    SharedMemory() = default;
    // Zero-filled whole pages covering `bytes`; empty when none can be had.
    static SharedMemory Create(std::size_t bytes, Placement placement, const char* name);
    // The memory behind another process's descriptor, all of it; empty when it cannot
    // be mapped (or does not fit below 4 GiB when asked to).
    static SharedMemory Map(UniqueFd fd, Placement placement);
    ~SharedMemory();
    SharedMemory(SharedMemory&& other) noexcept;
    SharedMemory& operator=(SharedMemory&& other) noexcept;
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;

    explicit operator bool() const noexcept { return base_ != nullptr; }
    std::byte* Data() const noexcept { return static_cast<std::byte*>(base_); }
    std::size_t Size() const noexcept { return size_; }
    // The address as a 32-bit record field carries it (memory placed below 4 GiB).
    std::uint32_t Address() const noexcept;
    // The memory's descriptor, owned by this object.
    int Descriptor() const noexcept { return fd_.get(); }
    // A descriptor of its own for the memory, to hand to another process; empty on failure.
    UniqueFd Duplicate() const noexcept;

private:
    SharedMemory(UniqueFd fd, void* base, std::size_t size) noexcept : fd_(std::move(fd)), base_(base), size_(size) {}
    void Release() noexcept;

    UniqueFd fd_;
    void* base_ = nullptr;
    std::size_t size_ = 0;
};

// A descriptor of its own for what `fd` names, closed on exec.
UniqueFd DuplicateDescriptor(int fd) noexcept;

}  // namespace machine
