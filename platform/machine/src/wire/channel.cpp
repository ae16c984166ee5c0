// Unix sequenced-packet sockets with descriptors passed alongside.
#include "wire/channel.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "wire/messages.h"

namespace machine::wire {
namespace {

// Room for the largest datagram both ways, whatever the system's default.
constexpr int kSocketBuffer = 2 * static_cast<int>(kMaxDatagram);

// Fills `where` with an abstract Unix address and returns the length to pass to bind or connect. A
// name longer than sun_path, less its leading zero byte, is cut short. The length counts only the
// bytes used, so the name ends there and not at a terminator: a 20-byte name gives
// offsetof(sun_path) + 1 + 20.
socklen_t AbstractAddress(const std::string& address, sockaddr_un& where) noexcept
{
    std::memset(&where, 0, sizeof where);
    where.sun_family = AF_UNIX;
    // The name starts after a zero byte: abstract, never a file.
    const std::size_t length = std::min(address.size(), sizeof where.sun_path - 1);
    std::memcpy(where.sun_path + 1, address.data(), length);
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
}

// The setsockopt results are not checked, so a socket keeps the system's buffer sizes if they
// fail; when socket itself fails, the empty descriptor comes back with errno telling why.
UniqueFd NewSocket() noexcept
{
    UniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    if (fd) {
        ::setsockopt(fd.get(), SOL_SOCKET, SO_SNDBUF, &kSocketBuffer, sizeof kSocketBuffer);
        ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVBUF, &kSocketBuffer, sizeof kSocketBuffer);
    }
    return fd;
}

}  // namespace

// The directory is named by its device and inode, so two paths to one directory meet at one
// address. The user id keeps each user's machines apart. On a stat failure `error` takes errno and
// the address is empty.
std::string ServiceAddress(const std::filesystem::path& directory, int& error)
{
    struct stat status {};
    if (::stat(directory.c_str(), &status) != 0) {
        error = errno;
        return {};
    }
    return "zavo-machine/" + std::to_string(::getuid()) + "/" + std::to_string(status.st_dev) + "/" +
           std::to_string(status.st_ino);
}

Channel Channel::Connect(const std::string& address, int& error)
{
    UniqueFd fd = NewSocket();
    if (!fd) {
        error = errno;
        return {};
    }
    sockaddr_un where{};
    const socklen_t size = AbstractAddress(address, where);
    int result = 0;
    // Only an interrupting signal retries; any other failure leaves errno in `error` and returns
    // an empty Channel.
    while ((result = ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&where), size)) != 0 && errno == EINTR) {
    }
    if (result != 0) {
        error = errno;
        return {};
    }
    return Channel(std::move(fd));
}

// Head and body go out as one datagram, with `fd`, if not negative, passed alongside as
// SCM_RIGHTS. It returns true only when every byte of both went. MSG_NOSIGNAL turns a vanished
// peer into an error instead of SIGPIPE.
bool Channel::Send(std::span<const std::byte> head, std::span<const std::byte> body, int fd) const
{
    iovec parts[2] = {{const_cast<std::byte*>(head.data()), head.size()},
                      {const_cast<std::byte*>(body.data()), body.size()}};
    msghdr message{};
    message.msg_iov = parts;
    // An empty body is left out of the gather list.
    message.msg_iovlen = body.empty() ? 1 : 2;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    if (fd >= 0) {
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(header), &fd, sizeof fd);
    }
    ssize_t sent = 0;
    while ((sent = ::sendmsg(fd_.get(), &message, MSG_NOSIGNAL)) < 0 && errno == EINTR) {
    }
    return sent == static_cast<ssize_t>(head.size() + body.size());
}

// One datagram is scattered over head then body; its size is returned. With `fd` null, a passed
// descriptor is closed when `owned` leaves scope.
std::optional<std::size_t> Channel::Receive(std::span<std::byte> head, std::span<std::byte> body, UniqueFd* fd) const
{
    iovec parts[2] = {{head.data(), head.size()}, {body.data(), body.size()}};
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = body.empty() ? 1 : 2;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t received = 0;
    while ((received = ::recvmsg(fd_.get(), &message, MSG_CMSG_CLOEXEC)) < 0 && errno == EINTR) {
    }
    // Descriptors are taken before anything is judged, so that none stays open unseen.
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS) continue;
        int passed = -1;
        std::memcpy(&passed, CMSG_DATA(header), sizeof passed);
        UniqueFd owned(passed);
        if (fd != nullptr) *fd = std::move(owned);
    }
    // Zero means the peer shut down. A datagram or control data too long for the buffers counts as
    // failure, as does a read timeout.
    if (received <= 0 || (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0) return std::nullopt;
    return static_cast<std::size_t>(received);
}

// Milliseconds are split for timeval: 2500 ms gives 2 s and 500000 µs. A zero timeout lets a
// receive wait without limit.
void Channel::SetReceiveTimeout(std::chrono::milliseconds timeout) const noexcept
{
    timeval limit{};
    limit.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    limit.tv_usec = static_cast<suseconds_t>(timeout.count() % 1000 * 1000);
    ::setsockopt(fd_.get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
}

void Channel::Shutdown() const noexcept
{
    // Both directions end while the descriptor stays open and owned by the channel.
    if (fd_) ::shutdown(fd_.get(), SHUT_RDWR);
}

bool Channel::Peer(pid_t& pid, uid_t& uid) const noexcept
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    // The credentials are those the peer held when it connected; `pid` and `uid` are untouched on
    // failure.
    if (::getsockopt(fd_.get(), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
    pid = credentials.pid;
    uid = credentials.uid;
    return true;
}

Listener Listener::Bind(const std::string& address, int& error)
{
    UniqueFd fd = NewSocket();
    sockaddr_un where{};
    const socklen_t size = AbstractAddress(address, where);
    // Binding fails while another socket holds the same abstract name; any failure of socket, bind
    // or listen leaves errno in `error`.
    if (!fd || ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&where), size) != 0 ||
        ::listen(fd.get(), SOMAXCONN) != 0) {
        error = errno;
        return {};
    }
    return Listener(std::move(fd));
}

Channel Listener::Accept() const
{
    for (;;) {
        const int fd = ::accept4(fd_.get(), nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) return Channel(UniqueFd(fd));
        // A connection that went before it was taken is no reason to stop listening.
        if (errno != EINTR && errno != ECONNABORTED) return {};
    }
}

void Listener::Shutdown() noexcept
{
    if (fd_) ::shutdown(fd_.get(), SHUT_RDWR);
}

}  // namespace machine::wire
