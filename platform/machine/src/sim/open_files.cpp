// The card's open files.
#include "open_files.h"

#include <utility>

namespace machine::sim {

std::uint64_t OpenFiles::Open()
{
    // Ids start at 1 and go up by one per call, so an id is never reused within this object.
    const std::uint64_t id = next_++;
    files_.try_emplace(id);
    return id;
}

void OpenFiles::Keep(std::uint64_t file, SharedPages pages)
{
    const auto found = files_.find(file);
    if (found != files_.end()) found->second.push_back(std::move(pages));
}

// This is true only when a file was actually removed and none remain. Erasing the entry lets go of
// the pages it kept.
bool OpenFiles::Close(std::uint64_t file) { return files_.erase(file) != 0 && files_.empty(); }

}  // namespace machine::sim
