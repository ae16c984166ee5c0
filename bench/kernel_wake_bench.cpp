// Wake latency of the kernel objects against a raw condition-variable
// ping-pong measured in the same run. Each iteration is one round trip of
// each, the layer's then the raw one, timed on their own, so that both meet
// the machine in the same state: this thread signals a waiting worker, the
// worker signals back.
//   - SetEvent to a thread blocked in WaitForSingleObject;
//   - four SetEvent calls to a thread blocked in WaitForMultipleObjects with
//     wait-all over the four events (the buffer-switch thread's wait).
// At the end the medians of the repetitions and the layer's ratio to the
// baseline are printed. Aim: within 1.2x.
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <windows.h>

namespace {

// A worker blocked on N auto-reset events (one wait, wait-all for N > 1)
// that answers each full set with its own event.
template <std::size_t N>
class EventPingPong {
public:
    EventPingPong()
    {
        for (auto& event : pings_) event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        pong_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        thread_ = CreateThread(nullptr, 0, &EventPingPong::Run, this, 0, nullptr);
    }
    ~EventPingPong()
    {
        stop_ = true;
        for (HANDLE event : pings_) SetEvent(event);
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        for (HANDLE event : pings_) CloseHandle(event);
        CloseHandle(pong_);
    }
    EventPingPong(const EventPingPong&) = delete;
    EventPingPong& operator=(const EventPingPong&) = delete;

    void RoundTrip()
    {
        for (HANDLE event : pings_) SetEvent(event);
        WaitForSingleObject(pong_, INFINITE);
    }

private:
    static DWORD Run(LPVOID parameter)
    {
        auto& self = *static_cast<EventPingPong*>(parameter);
        for (;;) {
            if constexpr (N == 1)
                WaitForSingleObject(self.pings_[0], INFINITE);
            else
                WaitForMultipleObjects(N, self.pings_.data(), TRUE, INFINITE);
            if (self.stop_) return 0;
            SetEvent(self.pong_);
        }
    }

    std::array<HANDLE, N> pings_{};
    HANDLE pong_ = nullptr;
    HANDLE thread_ = nullptr;
    std::atomic<bool> stop_{false};
};

// The same exchange with a mutex, two condition variables and N flags, each
// flag set under the lock with its own notify as each SetEvent is.
template <std::size_t N>
class RawPingPong {
public:
    RawPingPong() : worker_([this] { Run(); }) {}
    ~RawPingPong()
    {
        {
            std::lock_guard guard(lock_);
            stop_ = true;
        }
        pinged_.notify_one();
        worker_.join();
    }
    RawPingPong(const RawPingPong&) = delete;
    RawPingPong& operator=(const RawPingPong&) = delete;

    void RoundTrip()
    {
        for (bool& flag : flags_) {
            {
                std::lock_guard guard(lock_);
                flag = true;
            }
            pinged_.notify_one();
        }
        std::unique_lock lock(lock_);
        ponged_.wait(lock, [this] { return pong_; });
        pong_ = false;
    }

private:
    bool AllSet() const
    {
        for (bool flag : flags_)
            if (!flag) return false;
        return true;
    }

    void Run()
    {
        std::unique_lock lock(lock_);
        for (;;) {
            pinged_.wait(lock, [this] { return stop_ || AllSet(); });
            if (stop_) return;
            flags_.fill(false);
            pong_ = true;
            ponged_.notify_one();
        }
    }

    std::mutex lock_;
    std::condition_variable pinged_;
    std::condition_variable ponged_;
    std::array<bool, N> flags_{};
    bool pong_ = false;
    bool stop_ = false;
    std::thread worker_;
};

// The iteration's time is the layer's round trip; the counters give the raw one's and the ratio.
template <class Layer, class Raw>
void RoundTrips(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    Layer layer;
    Raw raw;
    std::chrono::duration<double, std::nano> layered{0}, direct{0};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        layer.RoundTrip();
        const Clock::time_point between = Clock::now();
        raw.RoundTrip();
        const Clock::time_point end = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(between - start).count());
        layered += between - start;
        direct += end - between;
    }
    if (direct.count() <= 0) return;
    state.counters["raw_ns"] = direct.count() / static_cast<double>(state.iterations());
    state.counters["ratio"] = layered / direct;
}

void SetEventWake(benchmark::State& state) { RoundTrips<EventPingPong<1>, RawPingPong<1>>(state); }
void WaitAllFourEvents(benchmark::State& state) { RoundTrips<EventPingPong<4>, RawPingPong<4>>(state); }

void Configure(benchmark::internal::Benchmark* benchmark)
{
    benchmark->UseManualTime()->Repetitions(9)->ReportAggregatesOnly(true)->MinTime(0.2);
}

BENCHMARK(SetEventWake)->Apply(Configure);
BENCHMARK(WaitAllFourEvents)->Apply(Configure);

// The console's report, keeping the median repetition's times and ratio.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    struct Median {
        double layer = 0, raw = 0, ratio = 0;
    };
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& run : runs) {
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
            Median& median = medians[run.run_name.function_name];
            median.layer = run.GetAdjustedRealTime();
            if (const auto raw = run.counters.find("raw_ns"); raw != run.counters.end()) median.raw = raw->second;
            if (const auto ratio = run.counters.find("ratio"); ratio != run.counters.end()) median.ratio = ratio->second;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, Median> medians;
};

void PrintRatio(const MedianReporter& reporter, const char* what, const char* name)
{
    const auto found = reporter.medians.find(name);
    if (found == reporter.medians.end()) return;
    std::printf("%-28s layer median %9.0f ns, raw median %9.0f ns, ratio %.2f\n", what, found->second.layer,
                found->second.raw, found->second.ratio);
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\nRound trip (signal, wake, answer):\n");
    PrintRatio(reporter, "SetEvent wake", "SetEventWake");
    PrintRatio(reporter, "Wait-all over four events", "WaitAllFourEvents");
    return 0;
}
