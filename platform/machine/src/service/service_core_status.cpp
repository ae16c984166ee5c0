// What the service runs, as `zavo-machine status` prints it: its programs,
// and each card's open files, transports and reservations, with the program
// that holds each.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <utility>

#include "common/text.h"
#include "machine/card_driver_hooks.h"
#include "service/service_core.h"

namespace machine::service {
namespace {

// For example, 1 gives "1 open file" and 0 gives "0 open files".
std::string Plural(std::size_t count, const char* noun)
{
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// Stopped, and any value not listed, prints as "stopped".
const char* StateName(TransportInfo::State state)
{
    switch (state) {
    case TransportInfo::State::Running:
        return "running";
    case TransportInfo::State::Paused:
        return "paused";
    case TransportInfo::State::Stopped:
        break;
    }
    return "stopped";
}

// Each reservation adds a clause. For example, direction 0 with first 4 and count 3 gives ";
// output pipes 4-6", while a count of 1 gives the single number. Any direction other than 0 is an
// input.
std::string Reservations(const TransportInfo& transport)
{
    std::string text;
    for (const TransportInfo::Reservation& held : transport.reservations) {
        text += held.direction == 0 ? "; output pipes " : "; input pipes ";
        text += std::to_string(held.first);
        if (held.count > 1) text += "-" + std::to_string(held.first + held.count - 1);
    }
    return text.empty() ? "; no pipes reserved" : text;
}

}  // namespace

// The sessions and the persistence are copied under the lock, and the text is built outside it. A
// session that ends meanwhile is still listed, and its files are read from the Session itself.
std::string ServiceCore::Status() const
{
    std::map<std::uint64_t, std::shared_ptr<Session>> sessions;
    std::optional<std::chrono::milliseconds> persist;
    {
        std::lock_guard guard(lock_);
        sessions = sessions_;
        persist = persist_;
    }
    // Truncated to whole seconds.
    const auto up = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started_);
    std::string text = "machine service " + std::to_string(::getpid()) + " for " + machine_->Directory().string() +
                       ", up " + std::to_string(up.count()) + " s";
    if (persist) {
        char seconds[32];
        // For example, 2500 ms prints as "2.5".
        std::snprintf(seconds, sizeof seconds, "%.1f", static_cast<double>(persist->count()) / 1000.0);
        text += std::string(", ends ") + seconds + " s after its last program";
    }
    text += "\nprograms:\n";
    // Which program holds each of a card's files: {interface path, driver's number}.
    std::map<std::pair<std::string, std::uint64_t>, const Session*> holders;
    for (const auto& [id, session] : sessions) {
        const std::vector<Session::FileInfo> files = session->Files();
        text += "  " + std::to_string(session->Pid()) + " " + session->Program() + ": " +
                Plural(files.size(), "open file") + "\n";
        // Paths are lowercased on both sides, so paths differing only in case still match. When
        // two sessions give the same key, the one with the higher id wins.
        for (const Session::FileInfo& file : files) holders[{LowerText(file.path), file.cardFile}] = session.get();
    }
    if (sessions.empty()) text += "  none\n";
    text += "cards:\n";
    for (const HostedCard& card : machine_->HostedCards()) {
        CardHooks hooks(*card.driver);
        text += "  \"" + card.config.name + "\" (" + card.config.instance + "): " +
                Plural(hooks.OpenFiles(), "open file") + "\n";
        for (const TransportInfo& transport : hooks.Transports()) {
            char cookie[16];
            // The cookie is printed as eight hex digits, e.g. 0x0000001F.
            std::snprintf(cookie, sizeof cookie, "0x%08X", transport.cookie);
            // A transport whose file no session holds is reported as the service's own.
            const auto holder = holders.find({LowerText(card.path), transport.file});
            const std::string owner = holder != holders.end() ? std::to_string(holder->second->Pid()) + " " +
                                                                    holder->second->Program()
                                                              : "this service";
            text += std::string("    transport ") + cookie + " of " + owner + ": " + StateName(transport.state) +
                    ", " + std::to_string(transport.period) + " frames a period" + Reservations(transport) + "\n";
        }
    }
    return text;
}

}  // namespace machine::service
