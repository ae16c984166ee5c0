/*
 * Sets up two test scopes that change process state and undo it in their destructors.
 * FileSizeLimit swaps the soft RLIMIT_FSIZE and the SIGXFSZ disposition. PermissionBitsHold clears
 * the permission-override bits from the calling thread's effective capabilities through raw capget
 * and capset.
 */
#include "win32_testing/file_refusals.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>

namespace win32_testing {
namespace {

// The capabilities that pass over the permission bits of files.
constexpr std::uint32_t kOverrides =
    (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);

// Version 3 headers pair with two data words, and pid 0 means the calling thread; only data[0] is
// used, which covers capabilities 0 to 31, where all three override bits lie.
bool Capabilities(__user_cap_data_struct (&data)[2], bool set)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}

// If reading the current sets fails, nothing is changed; permitted and inheritable sets are
// written back as read.
void Effective(std::uint32_t bits, bool on)
{
    __user_cap_data_struct data[2]{};
    if (!Capabilities(data, false)) return;
    data[0].effective = on ? data[0].effective | bits : data[0].effective & ~bits;
    Capabilities(data, true);
}

}  // namespace

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    getrlimit(RLIMIT_FSIZE, &old_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    // Only the soft limit moves; the hard limit stays as read.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, previous_);
}

PermissionBitsHold::PermissionBitsHold()
{
    __user_cap_data_struct data[2]{};
    if (!Capabilities(data, false)) return;
    // Keeps just the bits that were on, so the destructor restores exactly those; a thread holding
    // none of them drops nothing and restores nothing.
    dropped_ = data[0].effective & kOverrides;
    if (dropped_ != 0) Effective(dropped_, false);
}

PermissionBitsHold::~PermissionBitsHold()
{
    if (dropped_ != 0) Effective(dropped_, true);
}

}  // namespace win32_testing
