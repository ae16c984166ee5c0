// The wave driver's worker: its service time per period, from its wake to
// its next wait as the wait probe stamps them, through the wave client on a
// machine with a manual clock. Wave buffer sizes 64, 512 and 8192, 16-bit
// stereo, playback and record; each period against a memcpy of the
// period's ring bytes in the same iteration, and as a share of the period
// at 48 kHz. The aim is below 5 % of the period at 64 and below 1 % at 512
// and 8192. Each header comes back and is queued again from its callback,
// so the callback's share is in the service.
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <windows.h>

#include "hosts/wave_client.h"
#include "machine_testing/test_machine.h"
#include "win32/thread_probe.h"

namespace {

constexpr DWORD kRate = 48000;
constexpr DWORD kHeaders = 4;
constexpr DWORD kDeadlineMs = 10000;

void Service(benchmark::State& state, hosts::WaveDirection direction, DWORD size)
{
    machine_testing::TestMachine machine;
    machine.Hooks(0).SetWaveBufferSizeRaw(size);
    const bool out = direction == hosts::WaveDirection::Out;
    std::chrono::duration<double> copying{0};
    double serviceSeconds = 0;
    {
        hosts::WaveClient client(ZAVO_WAVE_DRIVER_PATH);
        hosts::WaveStream& stream = client.Open({.direction = direction,
                                                 .device = 0,
                                                 .format = hosts::PcmFormat(2, kRate, 16),
                                                 .callback = hosts::WaveCallback::Function});
        if (stream.OpenResult() != MMSYSERR_NOERROR) {
            state.SkipWithError("the open failed");
            return;
        }
        std::vector<std::unique_ptr<hosts::WaveBuffer>> buffers;
        for (DWORD i = 0; i < kHeaders; ++i) {
            buffers.push_back(std::make_unique<hosts::WaveBuffer>(std::size_t{size} * 4 * 2));
            client.Prepare(stream, buffers.back()->Header());
        }
        stream.OnNotification([&](const hosts::WaveNotification& n) {
            if (n.message != WOM_DONE && n.message != WIM_DATA) return;
            auto* header = reinterpret_cast<WAVEHDR*>(n.param1);
            if (out) {
                client.Write(stream, *header);
            } else {
                client.AddBuffer(stream, *header);
            }
        });
        win32::StartWaitProbe();  // the worker's waits tell when its service began and ended
        const std::size_t created = win32::CreatedThreads().size();
        for (auto& buffer : buffers) {
            if (out) {
                client.Write(stream, buffer->Header());
            } else {
                client.AddBuffer(stream, buffer->Header());
            }
        }
        if (!out) client.Start(stream);
        const auto threads = win32::CreatedThreads();
        if (threads.size() <= created || !win32::WaitUntilBlocked(threads.back().threadId, 0, kDeadlineMs)) {
            state.SkipWithError("no worker");
            return;
        }
        const DWORD worker = threads.back().threadId;
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        std::vector<BYTE> from(std::size_t{size} * 8, 0x5A), to(from.size());
        machine::CardHooks hooks = machine.Hooks(0);
        for (auto _ : state) {
            win32::ThreadWaits waits;
            win32::ProbeThread(worker, &waits);
            hooks.Advance(1);
            if (!win32::WaitUntilBlocked(worker, waits.waitsEntered + 1, kDeadlineMs)) {
                state.SkipWithError("the worker did not service the period");
                break;
            }
            win32::ProbeThread(worker, &waits);
            const double seconds = static_cast<double>(waits.enteredAt - waits.wokeAt) / frequency.QuadPart;
            state.SetIterationTime(seconds);
            serviceSeconds += seconds;
            const auto start = std::chrono::steady_clock::now();
            std::memcpy(to.data(), from.data(), to.size());
            benchmark::DoNotOptimize(to.data());
            benchmark::ClobberMemory();
            copying += std::chrono::steady_clock::now() - start;
        }
        stream.OnNotification(nullptr);
        client.Reset(stream);
        client.Close(stream);
    }
    if (state.iterations() == 0 || copying.count() <= 0.0) return;
    const double runs = static_cast<double>(state.iterations());
    const double period = static_cast<double>(size) / kRate;
    state.counters["service_us"] = 1e6 * serviceSeconds / runs;
    state.counters["ratio_to_memcpy"] = serviceSeconds / copying.count();
    state.counters["period_percent"] = 100.0 * serviceSeconds / runs / period;
}

void RegisterAll()
{
    for (const auto direction : {hosts::WaveDirection::Out, hosts::WaveDirection::In})
        for (DWORD size : {64u, 512u, 8192u}) {
            const std::string name = std::string(direction == hosts::WaveDirection::Out ? "Playback" : "Record") +
                                     "/" + std::to_string(size);
            benchmark::RegisterBenchmark(name.c_str(), Service, direction, size)
                ->UseManualTime()
                ->Iterations(2000)
                ->Repetitions(3)
                ->ReportAggregatesOnly(true);
        }
}

const bool registered = (RegisterAll(), true);

}  // namespace

BENCHMARK_MAIN();
