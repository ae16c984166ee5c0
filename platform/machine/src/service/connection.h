// One connection of the service, served on a thread of its own: a program's
// session, another connection of it that carries its requests, or the
// machine command's.
#pragma once

#include "service/service_core.h"
#include "wire/channel.h"

namespace machine::service {

// Returns when the other side has gone or the channel was shut down.
void ServeConnection(const wire::Channel& channel, ServiceCore& core);

}  // namespace machine::service
