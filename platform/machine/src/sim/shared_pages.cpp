// Shared pages below 4 GiB, and the table that finds them by address.
#include "shared_pages.h"

#include <mutex>
#include <unordered_map>

namespace machine::sim {
namespace {

// The descriptors of the pages alive now, by address. A descriptor stays with its
// pages when they move, and is forgotten here before they let it go.
struct LivePages {
    std::mutex lock;
    std::unordered_map<std::uint32_t, int> byAddress;
};

LivePages& Live()
{
    static auto* live = new LivePages;  // pages may be released by static destructors
    return *live;
}

}  // namespace

SharedPages SharedPages::Allocate(std::size_t bytes)
{
    SharedPages pages;
    pages.memory_ = SharedMemory::Create(bytes, Placement::Below4GiB, "zavo card pages");
    if (pages.memory_) {
        std::lock_guard guard(Live().lock);
        Live().byAddress[pages.Address()] = pages.memory_.Descriptor();
    }
    return pages;
}

SharedPages::~SharedPages() { Release(); }

SharedPages& SharedPages::operator=(SharedPages&& other) noexcept
{
    if (this != &other) {
        Release();
        memory_ = std::move(other.memory_);
    }
    return *this;
}

UniqueFd SharedPages::DescriptorAt(std::uint32_t address)
{
    std::lock_guard guard(Live().lock);
    const auto found = Live().byAddress.find(address);
    return found != Live().byAddress.end() ? DuplicateDescriptor(found->second) : UniqueFd();
}

void SharedPages::Release() noexcept
{
    if (!memory_) return;
    {
        std::lock_guard guard(Live().lock);
        Live().byAddress.erase(memory_.Address());
    }
    memory_ = SharedMemory();
}

}  // namespace machine::sim
