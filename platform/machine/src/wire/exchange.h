// One request and its reply on a channel.
#pragma once

#include <span>

#include "wire/channel.h"
#include "wire/messages.h"

namespace machine::wire {

// Sends the request with `in` and receives the reply, its bytes into `out` and a
// descriptor that came with it into `fd`. False when the other side has gone (or
// answered with more than `out` holds).
bool Exchange(const Channel& channel, RequestHeader request, std::span<const std::byte> in, ReplyHeader& reply,
              std::span<std::byte> out, UniqueFd* fd = nullptr);

// The hello that opens a connection: its reply, or nullopt when the service has gone.
std::optional<ReplyHeader> Hello(const Channel& channel, Role role, std::uint64_t session,
                                 std::span<const std::byte> text = {}, int fd = -1);

}  // namespace machine::wire
