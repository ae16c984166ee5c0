// Mixer requests as the programs build them, for the benchmarks of the
// round trip to the card: the console's bus gain read and the ASIO driver's
// three monitor settings.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include <machine/sim_records.h>
#include <windows.h>

namespace bench {

using machine::sim::MixerMessage;

constexpr DWORD RequestSize(std::uint32_t messages)
{
    return static_cast<DWORD>(sizeof(std::uint32_t) + messages * sizeof(MixerMessage));
}

// A mixer request as the programs build it: the count, then the messages.
class MixerRequest {
public:
    explicit MixerRequest(std::uint32_t count) : bytes_(RequestSize(count))
    {
        std::memcpy(bytes_.data(), &count, sizeof count);
    }

    DWORD size() const { return static_cast<DWORD>(bytes_.size()); }
    std::uint32_t count() const { return (bytes_.size() - sizeof(std::uint32_t)) / sizeof(MixerMessage); }
    BYTE* data() { return bytes_.data(); }

    // Message i's header and its first parameter word (at 0x10), with the
    // bus at 0x10 and the value at 0x14 for the routed form.
    void Set(std::uint32_t i, std::uint32_t command, std::uint16_t channel, std::uint32_t kind)
    {
        MixerMessage m{};
        m.reserved = 0xFFFF;
        m.channel = channel;
        m.kind = kind;
        m.command = command;
        std::memcpy(At(i), &m, sizeof m);
    }
    void SetRouted(std::uint32_t i, std::uint16_t bus, std::uint32_t value)
    {
        std::memcpy(At(i) + 0x10, &bus, sizeof bus);
        std::memcpy(At(i) + 0x14, &value, sizeof value);
    }
    std::uint32_t Status(std::uint32_t i) const
    {
        std::uint32_t status = 0;
        std::memcpy(&status, bytes_.data() + sizeof(std::uint32_t) + i * sizeof(MixerMessage) + 0x0C, sizeof status);
        return status;
    }

private:
    BYTE* At(std::uint32_t i) { return bytes_.data() + sizeof(std::uint32_t) + i * sizeof(MixerMessage); }

    std::vector<BYTE> bytes_;
};

inline MixerRequest ConsoleGainRead()
{
    MixerRequest request(1);
    request.Set(0, machine::sim::CMD_GET_GAIN, 0, machine::sim::CHANNEL_BUS_OUT);
    return request;
}

// Input 0 to output bus 1: muted off, centred, at -6 dB.
inline MixerRequest AsioMonitorSettings()
{
    MixerRequest request(3);
    request.Set(0, machine::sim::CMD_SET_MONITOR_MUTE, 0, 0xFFFFFFFF);
    request.SetRouted(0, 1, 0);
    request.Set(1, machine::sim::CMD_SET_MONITOR_PAN, 0, 0xFFFFFFFF);
    request.SetRouted(1, 1, 500);
    request.Set(2, machine::sim::CMD_SET_MONITOR_GAIN, 0, 0xFFFFFFFF);
    request.SetRouted(2, 1, static_cast<std::uint32_t>(-6 * 256));
    return request;
}

// True when every message of the answered request is done.
inline bool AllDone(const MixerRequest& request)
{
    for (std::uint32_t i = 0; i < request.count(); ++i)
        if (request.Status(i) != machine::sim::kStatusDone) return false;
    return true;
}

}  // namespace bench
