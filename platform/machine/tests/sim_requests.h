// Requests to a card as a program sends them, through DeviceIoControl, and
// what came back.
#pragma once

#include <cstring>
#include <span>
#include <vector>

#include <gtest/gtest.h>

#include "machine/sim_records.h"
#include "win32/errors.h"
#include "win32/files.h"

namespace sim_test {

using namespace machine::sim;

// What DeviceIoControl answered.
struct Reply {
    // Sends requests to a card through DeviceIoControl for the simulator tests. Ioctl sends raw
    // input bytes and records the result, the last error and the output buffer in a Reply, and As
    // reads a typed value back at a byte offset. Bytes and U32 turn values into input.
    // MixerRequest lays Msg records into the count-prefixed layout, and Send, OpenMixerWithMeters,
    // Meters and Notifications each build one request on Ioctl. These helpers report a failed call
    // through EXPECT_EQ and return what they read instead of stopping the test. ok holds
    // DeviceIoControl's own return value.
    BOOL ok = FALSE;
    DWORD error = 0;
    DWORD returned = 0;
    std::vector<BYTE> out;

    // Reads by memcpy, so an offset need not be aligned for T. offset plus sizeof(T) must lie
    // within out.
    template <class T>
    T As(std::size_t offset = 0) const
    {
        T value{};
        std::memcpy(&value, out.data() + offset, sizeof value);
        return value;
    }
};

template <class T>
std::vector<BYTE> Bytes(const T& value)
{
    // The object's bytes in memory order, padding included; on a little-endian machine a u32 of 1
    // becomes 01 00 00 00.
    std::vector<BYTE> bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

// One mixer message as the system fills it.
struct Msg {
    // command has no default, so each braced Msg names it first. For example {CMD_SET_METERS, 0,
    // 0, 1} gives channel 0, kind 0 and p10 1, leaving p14 at 0.
    std::uint32_t command;
    std::uint16_t channel = 0;
    std::uint32_t kind = 0;
    std::uint32_t p10 = 0;
    std::uint32_t p14 = 0;
};

struct Requests {
    static Reply Ioctl(HANDLE file, DWORD code, std::vector<BYTE> in, DWORD outSize)
    {
        Reply reply;
        reply.out.assign(outSize, 0xEE);  // a request that fails must leave it as it was
        // Clears the last error first so an error left by an earlier call is not read as this
        // one's. error is taken only when ok is FALSE.
        SetLastError(0);
        // Empty input and a zero output size pass null pointers rather than pointers into empty
        // vectors.
        reply.ok = DeviceIoControl(file, code, in.empty() ? nullptr : in.data(), static_cast<DWORD>(in.size()),
                                   outSize == 0 ? nullptr : reply.out.data(), outSize, &reply.returned, nullptr);
        reply.error = reply.ok ? 0 : GetLastError();
        return reply;
    }
    // A request whose answer is one word.
    static std::uint32_t Word(HANDLE file, DWORD code, std::vector<BYTE> in = {})
    {
        // After a failed call the EXPECT reports it, and the returned word is the untouched fill
        // 0xEEEEEEEE.
        const Reply reply = Ioctl(file, code, std::move(in), 4);
        EXPECT_EQ(reply.ok, TRUE) << "code 0x" << std::hex << code;
        return reply.As<std::uint32_t>();
    }
    static std::vector<BYTE> U32(std::uint32_t value) { return Bytes(value); }

    static std::vector<BYTE> MixerRequest(std::span<const Msg> messages)
    {
        // Four bytes of count, then kMixerMessageSize zeroed bytes per message; two messages take
        // 4 + 2 * kMixerMessageSize bytes. Each field lands at a fixed offset within its message:
        // channel 0x02, kind 0x04, command 0x08, P10 0x10, P14 0x14.
        std::vector<BYTE> bytes(4 + kMixerMessageSize * messages.size(), 0);
        const auto count = static_cast<std::uint32_t>(messages.size());
        std::memcpy(bytes.data(), &count, 4);
        for (std::size_t i = 0; i < messages.size(); ++i) {
            BYTE* m = bytes.data() + 4 + kMixerMessageSize * i;
            std::memcpy(m + 0x02, &messages[i].channel, 2);
            std::memcpy(m + 0x04, &messages[i].kind, 4);
            std::memcpy(m + 0x08, &messages[i].command, 4);
            std::memcpy(m + 0x10, &messages[i].p10, 4);
            std::memcpy(m + 0x14, &messages[i].p14, 4);
        }
        return bytes;
    }
    // Sends one message; hands back {status, P10 u32, P14 u32} of the reply.
    struct MsgReply {
        std::uint32_t status, p10, p14;
    };
    static MsgReply Send(HANDLE file, Msg message)
    {
        const std::vector<BYTE> in = MixerRequest(std::span<const Msg>(&message, 1));
        // The output is as large as the request, so the reply comes back in the same layout and is
        // read past the 4-byte count: status at 0x0C, then P10 and P14.
        const Reply reply = Ioctl(file, IOCTL_MIXER_MESSAGE, in, static_cast<DWORD>(in.size()));
        EXPECT_EQ(reply.ok, TRUE);
        return {reply.As<std::uint32_t>(4 + 0x0C), reply.As<std::uint32_t>(4 + 0x10), reply.As<std::uint32_t>(4 + 0x14)};
    }

    // A mixer session with meters on; its cookie.
    static std::uint32_t OpenMixerWithMeters(HANDLE file)
    {
        const std::uint32_t cookie = Word(file, IOCTL_OPEN_MIXER);
        // Meters are switched on by a CMD_SET_METERS message with P10 of 1. A nonzero status is
        // reported, but the cookie is returned anyway.
        EXPECT_EQ(Send(file, {CMD_SET_METERS, 0, 0, 1}).status, 0u);
        return cookie;
    }
    static MeterRecord Meters(HANDLE file, std::uint32_t cookie)
    {
        // Only the cookie is set going in, and the whole record is replaced by the reply; the
        // record's size serves as both input and output size.
        MeterRecord record{};
        record.cookie = cookie;
        const Reply reply = Ioctl(file, IOCTL_GET_METERS, Bytes(record), sizeof record);
        EXPECT_EQ(reply.ok, TRUE);
        std::memcpy(&record, reply.out.data(), sizeof record);
        return record;
    }
    static NotifyBuffer Notifications(HANDLE file, std::uint32_t cookie, std::uint32_t capacity = kNotifyCapacity)
    {
        NotifyBuffer buffer{};
        buffer.cookie = cookie;
        // count goes in as the number of entries the caller allows, kNotifyCapacity by default,
        // and the reply replaces the whole buffer.
        buffer.count = capacity;
        const Reply reply = Ioctl(file, IOCTL_GET_NOTIFICATIONS, Bytes(buffer), sizeof buffer);
        EXPECT_EQ(reply.ok, TRUE);
        std::memcpy(&buffer, reply.out.data(), sizeof buffer);
        return buffer;
    }

};

}  // namespace sim_test
