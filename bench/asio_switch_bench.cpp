// How soon the ASIO driver's buffer switch reaches the host after the card
// sets its transport event, against the platform's raw wake latency measured
// in the same run, with the card in this process and with the card in the
// machine service, as programs have it.
//   - Driver: the driver registered and loaded by the ASIO host on a machine
//     of 1 or 2 cards with the real-time clock at 48 kHz, one output buffer
//     per card. Each switch notes the wait its thread woke from (the wait
//     probe): its latency is the host's performance counter at the switch's
//     entry less the set of the last card's event it waited for. Periods that
//     got no switch of their own count as lost.
//   - Raw, in process: a time-critical thread blocked in WaitForMultipleObjects
//     with wait-all over as many events, which another thread sets at the
//     same period, reading the counter just before the last SetEvent.
//   - Raw, across processes: the same by a futex word a card in shared memory,
//     which a child process at the card clock's priority sets at the period.
// Counters: the median, 99th percentile and maximum in µs, the lost periods.
// At the end the medians and their ratios are printed (aim for the served
// card: within 1.5x of the raw wake across processes), and whether the
// switch thread got time-critical (real-time) scheduling.
#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <hosts/asio_host.h>
#include <hosts/late_halves.h>
#include <hosts/server_registration.h>
#include <machine_testing/test_machine.h>
#include <windows.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kRate = 48000;
constexpr std::chrono::milliseconds kRunLength{2000};
constexpr LONG kOutputsPerCard = 10;  // of a default card
constexpr int kClockPriorityAboveLowest = 10;  // the card clock's real-time priority

struct Latencies {
    std::vector<double> microseconds;
    std::size_t lost = 0;  // periods that woke nobody of their own
    bool fifo = false;     // the waiting thread ran SCHED_FIFO
};

struct Summary {
    double median = 0, p99 = 0, max = 0;
    std::size_t count = 0, lost = 0;
};

Summary Summarise(const Latencies& latencies)
{
    Summary s;
    s.lost = latencies.lost;
    std::vector<double> values = latencies.microseconds;
    if (values.empty()) return s;
    std::sort(values.begin(), values.end());
    s.median = values[values.size() / 2];
    s.p99 = values[values.size() * 99 / 100];
    s.max = values.back();
    s.count = values.size();
    return s;
}

enum class Where { InProcess, Served };
struct Result {
    Summary driver, raw;
    bool driverFifo = false, rawFifo = false;
};
// By where the card runs, buffer size and card count.
std::map<std::tuple<Where, LONG, std::size_t>, Result> g_Results;

void Report(benchmark::State& state, const Latencies& latencies, Summary& summary)
{
    summary = Summarise(latencies);
    state.SetIterationTime(std::chrono::duration<double>(kRunLength).count());
    state.counters["median_us"] = summary.median;
    state.counters["p99_us"] = summary.p99;
    state.counters["max_us"] = summary.max;
    state.counters["wakes"] = static_cast<double>(summary.count);
    state.counters["lost"] = static_cast<double>(summary.lost);
}

// The driver streaming on `cards` default cards; an empty result with `error` set when it cannot.
Latencies DriverLatencies(LONG size, std::size_t cards, Where where, std::string& error)
{
    Latencies latencies;
    machine_testing::TestMachine machine(
        cards == 1 ? machine_testing::Cards({"default"}) : machine_testing::Cards({"default", "default"}),
        {.clock = machine::ClockMode::RealTime,
         .hosting = where == Where::Served ? machine::CardHosting::Served : machine::CardHosting::InProcess});
    if (!hosts::CallServerRegistration(ZAVO_ASIO_DRIVER_PATH, hosts::ServerCall::Register).Succeeded()) {
        error = "the driver could not be registered";
        return latencies;
    }
    hosts::AsioHost host;
    if (FAILED(host.Load("ASIO Zavo PCI")) || !host.Init() || host.Driver().setSampleRate(kRate) != ASE_OK) {
        error = "the driver could not be set up";
        return latencies;
    }
    std::vector<hosts::AsioBufferRequest> outputs;
    for (std::size_t card = 0; card < cards; ++card)
        outputs.push_back({false, static_cast<LONG>(card) * kOutputsPerCard});
    const auto periods = static_cast<std::size_t>(std::chrono::duration<double>(kRunLength).count() * kRate / size);
    const hosts::AsioStreamOptions options{.supportsTimeInfo = 1, .switchCapacity = periods + 64, .noteWakes = true};
    if (host.CreateBuffers(outputs, size, options) != ASE_OK || host.Start() != ASE_OK) {
        error = "the driver did not stream";
        return latencies;
    }
    Sleep(static_cast<DWORD>(kRunLength.count()));
    host.Stop();

    const std::vector<hosts::AsioSwitchRecord> switches = host.Callbacks().Switches();
    latencies.fifo = switches.size() > 2 && switches.back().scheduler == SCHED_FIFO;
    for (std::size_t k = 2; k < switches.size(); ++k)
        if (switches[k].setAt != 0)
            latencies.microseconds.push_back(static_cast<double>(switches[k].entered - switches[k].setAt) / 1000.0);
    for (const hosts::LateHalf& late : hosts::FindLateHalves(switches, size, kRate)) latencies.lost += late.periods;
    host.Unload();
    return latencies;
}

void PairWithPeriods(const std::vector<std::int64_t>& periodEnds, const std::vector<std::int64_t>& wakes,
                     Latencies& latencies)
{
    for (const std::int64_t wake : wakes) {
        const auto after = std::upper_bound(periodEnds.begin(), periodEnds.end(), wake);
        if (after != periodEnds.begin())
            latencies.microseconds.push_back(static_cast<double>(wake - *(after - 1)) / 1000.0);
    }
    latencies.lost = periodEnds.size() > wakes.size() ? periodEnds.size() - wakes.size() : 0;
}

// The same wait with nothing but the platform's events and threads.
class RawWaiter {
public:
    RawWaiter(std::size_t events, std::size_t capacity) : events_(events)
    {
        for (HANDLE& event : events_) event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        wakes_.reserve(capacity);
        thread_ = CreateThread(nullptr, 0, &RawWaiter::Run, this, 0, nullptr);
        SetThreadPriority(thread_, THREAD_PRIORITY_TIME_CRITICAL);
    }
    ~RawWaiter()
    {
        Finish();
        for (HANDLE event : events_) CloseHandle(event);
    }
    RawWaiter(const RawWaiter&) = delete;
    RawWaiter& operator=(const RawWaiter&) = delete;

    // Sets every event, reading the counter just before the last; the stamp.
    std::int64_t SetAll()
    {
        LARGE_INTEGER now{};
        for (std::size_t i = 0; i < events_.size(); ++i) {
            if (i + 1 == events_.size()) QueryPerformanceCounter(&now);
            SetEvent(events_[i]);
        }
        return now.QuadPart;
    }
    // Ends the waiting thread; then the counter at each wake, and its scheduling.
    void Finish()
    {
        if (!thread_) return;
        stop_ = true;
        for (HANDLE event : events_) SetEvent(event);
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        thread_ = nullptr;
    }
    const std::vector<std::int64_t>& Wakes() const { return wakes_; }
    bool Fifo() const { return fifo_; }

private:
    static DWORD Run(LPVOID parameter)
    {
        auto& self = *static_cast<RawWaiter*>(parameter);
        for (;;) {
            const DWORD woken = WaitForMultipleObjects(static_cast<DWORD>(self.events_.size()), self.events_.data(),
                                                       TRUE, 1000);
            LARGE_INTEGER now;
            QueryPerformanceCounter(&now);
            if (self.stop_) return 0;
            if (woken != WAIT_OBJECT_0 || self.wakes_.size() == self.wakes_.capacity()) continue;
            self.wakes_.push_back(now.QuadPart);
            self.fifo_ = sched_getscheduler(0) == SCHED_FIFO;
        }
    }

    std::vector<HANDLE> events_;
    std::vector<std::int64_t> wakes_;
    HANDLE thread_ = nullptr;
    std::atomic<bool> stop_{false};
    bool fifo_ = false;
};

Latencies RawLatencies(LONG size, std::size_t events)
{
    const std::chrono::duration<double> period(size / kRate);
    const auto periods = static_cast<std::size_t>(std::chrono::duration<double>(kRunLength) / period);
    std::vector<std::int64_t> stamps;
    stamps.reserve(periods + 1);
    Latencies latencies;
    {
        RawWaiter waiter(events, periods + 1);
        // The setter keeps absolute deadlines, as the card's clock does.
        std::thread setter([&] {
            const Clock::time_point epoch = Clock::now();
            for (std::size_t k = 1; k <= periods; ++k) {
                std::this_thread::sleep_until(epoch + std::chrono::duration_cast<Clock::duration>(period * k));
                stamps.push_back(waiter.SetAll());
            }
        });
        setter.join();
        Sleep(static_cast<DWORD>(period.count() * 1000) + 10);  // the last wake
        waiter.Finish();
        latencies.fifo = waiter.Fifo();
        PairWithPeriods(stamps, waiter.Wakes(), latencies);
    }
    return latencies;
}

// A card's event at its rawest across processes: a futex word in shared memory that a
// child process bumps at each period, the set noted beside it.
struct SharedWord {
    std::atomic<std::uint32_t> word{0};
    std::atomic<std::int64_t> setAt{0};
};

std::int64_t Now() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }

Latencies RawCrossProcessLatencies(LONG size, std::size_t cards)
{
    Latencies latencies;
    const std::chrono::duration<double> period(size / kRate);
    const auto periods = static_cast<std::size_t>(std::chrono::duration<double>(kRunLength) / period);
    void* memory = mmap(nullptr, sizeof(SharedWord) * cards, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return latencies;
    auto* words = static_cast<SharedWord*>(memory);
    for (std::size_t c = 0; c < cards; ++c) new (&words[c]) SharedWord;
    // Run first, with no thread of this process about, so that the fork copies none.
    const pid_t setter = fork();
    if (setter == 0) {
        sched_param param{};
        param.sched_priority = sched_get_priority_min(SCHED_FIFO) + kClockPriorityAboveLowest;
        sched_setscheduler(0, SCHED_FIFO, &param);
        const Clock::time_point epoch = Clock::now() + std::chrono::milliseconds(20);
        for (std::size_t k = 1; k <= periods; ++k) {
            std::this_thread::sleep_until(epoch + std::chrono::duration_cast<Clock::duration>(period * k));
            for (std::size_t c = 0; c < cards; ++c) {
                words[c].setAt.store(Now());
                words[c].word.fetch_add(1);
                syscall(SYS_futex, &words[c].word, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
            }
        }
        _exit(0);
    }
    // The waiter at the switch thread's time-critical priority waits for each card's word in turn.
    std::thread waiter([&] {
        sched_param param{};
        param.sched_priority = sched_get_priority_min(SCHED_FIFO) + 1;
        latencies.fifo = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
        std::vector<std::uint32_t> seen(cards, 0);
        std::size_t woke = 0;
        const Clock::time_point end = Clock::now() + kRunLength + std::chrono::milliseconds(200);
        while (Clock::now() < end && woke < periods) {
            bool all = true;
            for (std::size_t c = 0; c < cards; ++c) {
                timespec limit{0, 50'000'000};
                while (words[c].word.load() == seen[c] && Clock::now() < end)
                    syscall(SYS_futex, &words[c].word, FUTEX_WAIT, seen[c], &limit, nullptr, 0);
                all = all && words[c].word.load() != seen[c];
                seen[c] = words[c].word.load();
            }
            if (!all) break;
            const std::int64_t wake = Now();
            latencies.microseconds.push_back(static_cast<double>(wake - words[cards - 1].setAt.load()) / 1000.0);
            ++woke;
        }
        latencies.lost = periods > woke ? periods - woke : 0;
    });
    waiter.join();
    waitpid(setter, nullptr, 0);
    munmap(memory, sizeof(SharedWord) * cards);
    return latencies;
}

void Driver(benchmark::State& state, Where where)
{
    const auto size = static_cast<LONG>(state.range(0));
    const auto cards = static_cast<std::size_t>(state.range(1));
    for (auto _ : state) {
        std::string error;
        const Latencies latencies = DriverLatencies(size, cards, where, error);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        Result& result = g_Results[{where, size, cards}];
        result.driverFifo = latencies.fifo;
        Report(state, latencies, result.driver);
    }
}

void Raw(benchmark::State& state, Where where)
{
    const auto size = static_cast<LONG>(state.range(0));
    const auto cards = static_cast<std::size_t>(state.range(1));
    for (auto _ : state) {
        const Latencies latencies =
            where == Where::Served ? RawCrossProcessLatencies(size, cards) : RawLatencies(size, cards);
        Result& result = g_Results[{where, size, cards}];
        result.rawFifo = latencies.fifo;
        Report(state, latencies, result.raw);
    }
}

void RawCrossProcessWake(benchmark::State& state) { Raw(state, Where::Served); }
void RawWake(benchmark::State& state) { Raw(state, Where::InProcess); }
void DriverSwitch(benchmark::State& state) { Driver(state, Where::InProcess); }
void ServedDriverSwitch(benchmark::State& state) { Driver(state, Where::Served); }

void Configure(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames({"frames", "cards"});
    for (const int64_t size : {64, 256, 512})
        for (const int64_t cards : {1, 2}) benchmark->Args({size, cards});
    benchmark->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

// The raw wake across processes forks: it comes first, before any thread was made.
BENCHMARK(RawCrossProcessWake)->Apply(Configure);
BENCHMARK(RawWake)->Apply(Configure);
BENCHMARK(DriverSwitch)->Apply(Configure);
BENCHMARK(ServedDriverSwitch)->Apply(Configure);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nEvent to bufferSwitch at 48 kHz, in µs (driver: the card's event set to the host's switch;\n"
                "raw: the platform's wait-all wake on as many events in process, a futex wake across processes):\n");
    std::printf("%-11s %6s %5s | %8s %8s %8s %5s | %8s %8s %8s %5s | %6s\n", "card", "frames", "cards", "median",
                "p99", "max", "lost", "median", "p99", "max", "lost", "ratio");
    bool fifo = true;
    for (const auto& [key, r] : g_Results) {
        if (r.driver.count == 0 || r.raw.count == 0) continue;
        const auto& [where, size, cards] = key;
        std::printf("%-11s %6d %5zu | %8.1f %8.1f %8.1f %5zu | %8.1f %8.1f %8.1f %5zu | %6.2f\n",
                    where == Where::Served ? "in service" : "in process", static_cast<int>(size), cards,
                    r.driver.median, r.driver.p99, r.driver.max, r.driver.lost, r.raw.median, r.raw.p99, r.raw.max,
                    r.raw.lost, r.driver.median / r.raw.median);
        fifo = fifo && r.driverFifo && r.rawFifo;
    }
    std::printf("Time-critical scheduling %s on this machine.\n",
                fifo ? "took (SCHED_FIFO)" : "did not take everywhere (real-time scheduling refused)");
    return 0;
}
