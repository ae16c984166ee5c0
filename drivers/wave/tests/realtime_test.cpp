// One stream in real time: the card's clock runs at 48 kHz on its own
// thread and the client keeps four headers in rotation from its callback.
// Each run is judged by how the system woke the card's clock and the
// stream's worker (machine_testing/real_time_runs.h).
#include <atomic>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "machine_testing/real_time_runs.h"
#include "wave_fixture.h"
#include "win32/thread_probe.h"

namespace {

constexpr DWORD kRate = 48000;
// A card period of 43 ms: what it tests is the stream through the worker and its
// events in real time, and a period that long lets a system's shorter stalls pass.
constexpr DWORD kWaveBufferSize = 2048;
constexpr DWORD kHeaderFrames = 8 * kWaveBufferSize;  // four rings
constexpr DWORD kHeaders = 4;
constexpr DWORD kTotalHeaders = 6;  // 2 s and a little more
constexpr DWORD kTotalFrames = kTotalHeaders * kHeaderFrames;
constexpr int kRuns = 3;
constexpr std::int64_t kPeriod = 1'000'000'000LL * kWaveBufferSize / kRate;  // nanoseconds
// The most a wake may come late: half a period.
constexpr std::int64_t kSlack = kPeriod / 2;

// 32-bit stereo frames counting from `first`: frame i is (i + 1, -(i + 1)).
void Ramp(BYTE* data, DWORD first, DWORD frames)
{
    for (DWORD i = 0; i < frames; ++i) {
        const auto left = static_cast<std::int32_t>(first + i + 1);
        const std::int32_t right = -left;
        std::memcpy(data + 8 * i, &left, 4);
        std::memcpy(data + 8 * i + 4, &right, 4);
    }
}

}  // namespace

class RealTimeTest : public WaveTest {
protected:
    // Four headers of four rings' frames in rotation, each written again from its own
    // WOM_DONE with the ramp's next frames.
    machine_testing::RealTimeRun PlayTwoSeconds()
    {
        machine_testing::RealTimeRun run;
        Boot(machine_testing::Cards({"default"}), {.clock = machine::ClockMode::RealTime});
        win32::StartWaitProbe();
        Hooks().SetWaveBufferSizeRaw(kWaveBufferSize);
        Hooks().SetPlayedLimit(2 * kTotalFrames);
        hosts::WaveClient& client = Load();
        const std::size_t threadsBefore = win32::CreatedThreads().size();
        hosts::WaveStream& stream = client.Open({.direction = WaveDirection::Out,
                                                 .device = 0,
                                                 .format = hosts::PcmFormat(2, kRate, 32),
                                                 .callback = WaveCallback::Function});
        EXPECT_EQ(stream.OpenResult(), MMSYSERR_NOERROR);
        std::vector<std::unique_ptr<hosts::WaveBuffer>> buffers;
        for (DWORD i = 0; i < kHeaders; ++i) {
            buffers.push_back(std::make_unique<hosts::WaveBuffer>(kHeaderFrames * 8));
            EXPECT_EQ(client.Prepare(stream, buffers.back()->Header()), MMSYSERR_NOERROR);
            Ramp(buffers.back()->Data().data(), i * kHeaderFrames, kHeaderFrames);
        }
        std::atomic<DWORD> written{kHeaders};
        std::atomic<int> refused{0};
        stream.OnNotification([&](const hosts::WaveNotification& n) {
            if (n.message != WOM_DONE || written >= kTotalHeaders) return;
            auto* header = reinterpret_cast<WAVEHDR*>(n.param1);
            Ramp(reinterpret_cast<BYTE*>(header->lpData), written++ * kHeaderFrames, kHeaderFrames);
            if (client.Write(stream, *header) != MMSYSERR_NOERROR) ++refused;
        });
        Hooks().ClearPlayed();
        for (auto& buffer : buffers) EXPECT_EQ(client.Write(stream, buffer->Header()), MMSYSERR_NOERROR);

        // 2 s of audio, and time to spare on a busy machine.
        EXPECT_TRUE(stream.WaitFor(WOM_DONE, kTotalHeaders, 20000));
        // Two periods later the ring has played out.
        const DWORD played = client.WaitForPosition(stream, kTotalFrames * 8, 1000);
        EXPECT_EQ(played, kTotalFrames * 8);
        Sleep(2 * 1000 * kWaveBufferSize / kRate + 50);
        EXPECT_EQ(client.Reset(stream), MMSYSERR_NOERROR);
        EXPECT_EQ(refused, 0);

        // Every header came back once, in rotation order.
        std::vector<const WAVEHDR*> returned;
        for (const auto& n : stream.Notifications())
            if (n.message == WOM_DONE) returned.push_back(reinterpret_cast<const WAVEHDR*>(n.param1));
        EXPECT_EQ(returned.size(), kTotalHeaders);
        for (DWORD i = 0; i < kTotalHeaders && i < returned.size(); ++i)
            EXPECT_EQ(returned[i], &buffers[i % kHeaders]->Header()) << i;

        // The capture is the ramp, with no gap and no repeat, then silence.
        const auto left = Hooks().Played(0), right = Hooks().Played(1);
        EXPECT_GE(left.size(), kTotalFrames);
        EXPECT_EQ(right.size(), left.size());
        std::optional<DWORD> wrong;
        for (DWORD f = 0; f < left.size() && f < right.size() && !wrong; ++f) {
            const std::int32_t expected = f < kTotalFrames ? static_cast<std::int32_t>(f + 1) : 0;
            if (left[f] != expected || right[f] != -expected) {
                wrong = f;
                run.fault = "frame " + std::to_string(f) + " played " + std::to_string(left[f]) + ", " +
                            std::to_string(right[f]) + " for " + std::to_string(expected);
            }
        }
        EXPECT_EQ(client.Close(stream), MMSYSERR_NOERROR);

        if (wrong) {
            // The half of that frame was played at the tick whose deadline ends it; it had to be
            // filled in the period before, at the latest, after the tick before that.
            const machine::EventStampLog log = Hooks().TransportEventStamps();
            const std::size_t tick = std::min<std::size_t>(*wrong / kWaveBufferSize, log.dues.size() - 1);
            const std::int64_t from = log.dues[tick >= 2 ? tick - 2 : 0];
            std::vector<DWORD> workers;
            const auto threads = win32::CreatedThreads();
            for (std::size_t i = threadsBefore; i < threads.size(); ++i) workers.push_back(threads[i].threadId);
            run.systemLateness =
                machine_testing::SystemLateness(Hooks(), workers, from, log.dues[tick]);
        }
        return run;
    }
};

TEST_F(RealTimeTest, TwoSecondsOfARampPlayWithNoGapOrRepeat)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the card reads what the host writes unsynchronised, as a card's DMA does";
#endif
    machine_testing::JudgeRealTimeRuns(kRuns, kSlack, [this] { return PlayTwoSeconds(); });
}
