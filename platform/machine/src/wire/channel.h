// Sockets between programs and the machine service: sequenced datagrams on
// a Unix socket whose abstract name comes from the machine directory, so
// that no file is left behind and the path's length does not matter. Every
// descriptor is closed on exec, so that a program's children never hold a
// connection of their parent's open.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "common/unique_fd.h"

namespace machine::wire {

// The service's address for a machine directory: the directory's device and inode
// (a directory made again gets a service of its own), and the user's id. Empty with
// `error` (an errno) when the directory cannot be looked at.
std::string ServiceAddress(const std::filesystem::path& directory, int& error);

class Channel {
public:
    Channel() = default;
    explicit Channel(UniqueFd fd) noexcept : fd_(std::move(fd)) {}
    // A connection to the service at `address`; empty with `error` (an errno) when none listens.
    static Channel Connect(const std::string& address, int& error);

    explicit operator bool() const noexcept { return static_cast<bool>(fd_); }
    // One datagram of `head` then `body`, with a descriptor when `fd` is one. False when
    // the other side has gone.
    bool Send(std::span<const std::byte> head, std::span<const std::byte> body, int fd = -1) const;
    // One datagram into `head` then `body`: its size, or nullopt when the other side has
    // gone or the datagram did not fit. A descriptor that came with it lands in `fd`.
    std::optional<std::size_t> Receive(std::span<std::byte> head, std::span<std::byte> body,
                                       UniqueFd* fd = nullptr) const;
    // Receive gives up after `timeout` from now on.
    void SetReceiveTimeout(std::chrono::milliseconds timeout) const noexcept;
    // Ends the connection both ways: a thread blocked on it returns.
    void Shutdown() const noexcept;
    // The process at the other end, as the kernel knows it.
    bool Peer(pid_t& pid, uid_t& uid) const noexcept;

private:
    UniqueFd fd_;
};

class Listener {
public:
    Listener() = default;
    // Listens at `address`; empty with `error` (EADDRINUSE: another service listens there).
    static Listener Bind(const std::string& address, int& error);

    explicit operator bool() const noexcept { return static_cast<bool>(fd_); }
    // The next connection; empty once the listener is shut down.
    Channel Accept() const;
    // Stops listening: a thread in Accept returns. The address is free once the
    // listener is gone.
    void Shutdown() noexcept;

private:
    explicit Listener(UniqueFd fd) noexcept : fd_(std::move(fd)) {}
    UniqueFd fd_;
};

// Views of a record's bytes.
template <class T>
std::span<const std::byte> BytesOf(const T& record) noexcept
{
    return std::as_bytes(std::span(&record, 1));
}
template <class T>
std::span<std::byte> WritableBytesOf(T& record) noexcept
{
    return std::as_writable_bytes(std::span(&record, 1));
}

}  // namespace machine::wire
