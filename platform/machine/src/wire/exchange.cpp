/*
 * Request-and-reply helpers over a Channel. Exchange stamps the payload size into the header,
 * sends one datagram and accepts the reply only when the header's length matches the bytes that
 * followed it. Hello sends the opening request and expects a reply with no body.
 */
#include "wire/exchange.h"

namespace machine::wire {

bool Exchange(const Channel& channel, RequestHeader request, std::span<const std::byte> in, ReplyHeader& reply,
              std::span<std::byte> out, UniqueFd* fd)
{
    // Callers never set the length themselves: it is always the size of `in`.
    request.length = static_cast<std::uint32_t>(in.size());
    if (!channel.Send(BytesOf(request), in)) return false;
    const auto size = channel.Receive(WritableBytesOf(reply), out, fd);
    // A reply shorter than its header, or one whose header claims other than what followed it, is
    // a failure: 24 bytes with length 0 pass, 30 bytes with length 0 fail.
    return size && *size >= sizeof reply && *size - sizeof reply == reply.length;
}

std::optional<ReplyHeader> Hello(const Channel& channel, Role role, std::uint64_t session,
                                 std::span<const std::byte> text, int fd)
{
    RequestHeader request{Op::Hello, static_cast<std::uint32_t>(role), session, kVersion, 0, kNoCell,
                          static_cast<std::uint32_t>(text.size())};
    if (!channel.Send(BytesOf(request), text, fd)) return std::nullopt;
    ReplyHeader reply{};
    const auto size = channel.Receive(WritableBytesOf(reply), {});
    // Hello's reply carries no body, so only a datagram of exactly the header's size is accepted.
    if (!size || *size != sizeof reply) return std::nullopt;
    return reply;
}

}  // namespace machine::wire
