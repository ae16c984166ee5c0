/*
 * Closes any held descriptor, then holds the given one instead.
 */
#include "common/unique_fd.h"

#include <unistd.h>

namespace machine {

void UniqueFd::Reset(int fd) noexcept
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

}  // namespace machine
