// Shared memory from memfds.
#include "common/shared_memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace machine {
namespace {

void* MapAll(int fd, std::size_t size, Placement placement) noexcept
{
    // MAP_32BIT asks the kernel for a low address, but the result is still checked below, because
    // the record's 32-bit field must hold the whole range.
    const int flags = MAP_SHARED | (placement == Placement::Below4GiB ? MAP_32BIT : 0);
    void* base = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, flags, fd, 0);
    if (base == MAP_FAILED) return nullptr;
    // The end, not only the start, must lie within 4 GiB; a mapping that crosses it is undone and
    // counts as a failure.
    if (placement == Placement::Below4GiB && reinterpret_cast<std::uintptr_t>(base) + size > (std::uintptr_t{1} << 32)) {
        ::munmap(base, size);  // the address would not fit the record
        return nullptr;
    }
    return base;
}

}  // namespace

SharedMemory SharedMemory::Create(std::size_t bytes, Placement placement, const char* name)
{
    // Zero bytes gives an empty object, which tests false.
    if (bytes == 0) return {};
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // Rounds up to whole pages: with 4096-byte pages, 5000 bytes become 8192.
    const std::size_t size = (bytes + page - 1) / page * page;
    UniqueFd fd(::memfd_create(name, MFD_CLOEXEC));
    if (!fd || ::ftruncate(fd.get(), static_cast<off_t>(size)) != 0) return {};
    void* base = MapAll(fd.get(), size, placement);
    if (base == nullptr) return {};
    return SharedMemory(std::move(fd), base, size);
}

SharedMemory SharedMemory::Map(UniqueFd fd, Placement placement)
{
    struct stat status {};
    // An empty or unreadable descriptor gives an empty object, as does one whose mapping fails.
    if (!fd || ::fstat(fd.get(), &status) != 0 || status.st_size <= 0) return {};
    const auto size = static_cast<std::size_t>(status.st_size);
    void* base = MapAll(fd.get(), size, placement);
    if (base == nullptr) return {};
    return SharedMemory(std::move(fd), base, size);
}

SharedMemory::~SharedMemory() { Release(); }

SharedMemory::SharedMemory(SharedMemory&& other) noexcept
    : fd_(std::move(other.fd_)), base_(std::exchange(other.base_, nullptr)), size_(std::exchange(other.size_, 0))
{
}

SharedMemory& SharedMemory::operator=(SharedMemory&& other) noexcept
{
    if (this != &other) {
        // Drops this object's own memory before taking over the other's, which is left empty.
        Release();
        fd_ = std::move(other.fd_);
        base_ = std::exchange(other.base_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

std::uint32_t SharedMemory::Address() const noexcept
{
    // Keeps only the low 32 bits, so it is exact only for memory placed below 4 GiB.
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(base_));
}

UniqueFd SharedMemory::Duplicate() const noexcept { return DuplicateDescriptor(fd_.get()); }

// A negative descriptor gives an empty UniqueFd without calling fcntl.
UniqueFd DuplicateDescriptor(int fd) noexcept { return fd >= 0 ? UniqueFd(::fcntl(fd, F_DUPFD_CLOEXEC, 0)) : UniqueFd(); }

void SharedMemory::Release() noexcept
{
    // Leaves the object empty, so a later Release, as from the destructor after a move, does
    // nothing.
    if (base_ != nullptr) ::munmap(base_, size_);
    base_ = nullptr;
    size_ = 0;
    fd_.Reset();
}

}  // namespace machine
