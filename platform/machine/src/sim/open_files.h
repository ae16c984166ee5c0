// The card's open files: their ids (1, 2, ... in the order they were opened)
// and the mappings each keeps after its transports closed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "shared_pages.h"

namespace machine::sim {

class OpenFiles {
public:
    // A new file.
    std::uint64_t Open();
    bool IsOpen(std::uint64_t file) const noexcept { return files_.contains(file); }
    bool Empty() const noexcept { return files_.empty(); }
    std::size_t Count() const noexcept { return files_.size(); }

    // Keeps the pages of a closed transport mapped until its file closes.
    void Keep(std::uint64_t file, SharedPages pages);
    // Closes the file, unmapping what it kept; true when it was the card's last.
    bool Close(std::uint64_t file);

private:
    std::map<std::uint64_t, std::vector<SharedPages>> files_;  // [file]: pages kept
    std::uint64_t next_ = 1;
};

}  // namespace machine::sim
