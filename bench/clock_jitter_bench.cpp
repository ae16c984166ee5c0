// How punctually the card's real-time clock sets its transport events,
// against a plain real-time thread sleeping to absolute deadlines of the
// same period, measured in the same run. The card runs one output transport
// at 48 kHz with a 64-frame period (1.333 ms), set up as a driver sets it
// up; a waiting thread wakes on the event and the wait probe tells, for each
// wake, when the card set the event, the deadline of its period and how
// late the latest of the sets the wake took came after its own deadline.
// The plain thread runs at the card clock's own real-time priority and
// notes how late each of its sleeps ended.
//
// Counters: the median, 99th percentile and worst lateness in µs, and the
// periods that came more than a period late. At the end the medians and
// 99th percentiles and their ratios are printed. Aim: both within 1.2x of
// the plain thread, no period more than a period late in 10 s.
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <machine/card_driver_hooks.h>
#include <machine/sim_records.h>
#include <machine_testing/test_machine.h>
#include <win32/thread_probe.h>
#include <windows.h>

namespace {

namespace sim = machine::sim;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t SampleRate = 48000;
constexpr std::uint32_t PeriodFrames = 64;
constexpr std::int64_t PeriodNs = 1'000'000'000LL * PeriodFrames / SampleRate;
constexpr std::chrono::seconds RunLength{10};
// The card's clock runs this far above the lowest real-time priority.
constexpr int ClockPriorityAboveLowest = 10;

struct Lateness {
    double medianUs = 0, p99Us = 0, worstUs = 0;
    std::uint64_t count = 0;
    std::uint64_t late = 0;  // periods that came more than a period late
};

Lateness Summarise(std::vector<std::int64_t> late)
{
    Lateness l;
    if (late.empty()) return l;
    std::sort(late.begin(), late.end());
    l.medianUs = static_cast<double>(late[late.size() / 2]) / 1000.0;
    l.p99Us = static_cast<double>(late[late.size() * 99 / 100]) / 1000.0;
    l.worstUs = static_cast<double>(late.back()) / 1000.0;
    l.count = late.size();
    l.late = static_cast<std::uint64_t>(std::count_if(late.begin(), late.end(), [](std::int64_t n) { return n > PeriodNs; }));
    return l;
}

Lateness g_Card, g_Plain;

void Report(benchmark::State& state, const Lateness& l)
{
    state.SetIterationTime(std::chrono::duration<double>(RunLength).count());
    state.counters["median_us"] = l.medianUs;
    state.counters["p99_us"] = l.p99Us;
    state.counters["worst_us"] = l.worstUs;
    state.counters["periods"] = static_cast<double>(l.count);
    state.counters["late_periods"] = static_cast<double>(l.late);
}

template <class In>
std::uint32_t Ask(HANDLE file, DWORD code, const In& in)
{
    std::uint32_t result = ~0u;
    DWORD returned = 0;
    if (DeviceIoControl(file, code, const_cast<In*>(&in), sizeof in, &result, sizeof result, &returned, nullptr) !=
            TRUE ||
        returned != sizeof result)
        return ~0u;
    return result;
}

// An output transport of pipe 0 on its own open file, set up as the drivers do it.
class RunningTransport {
public:
    explicit RunningTransport(const std::string& path)
    {
        file_ = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        event_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        if (file_ == INVALID_HANDLE_VALUE || event_ == nullptr) return;
        DWORD returned = 0;
        if (DeviceIoControl(file_, sim::IOCTL_OPEN_TRANSPORT, nullptr, 0, &cookie_, sizeof cookie_, &returned,
                            nullptr) != TRUE ||
            cookie_ == 0)
            return;
        const auto eventValue = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(event_));
        const std::uint32_t rate = SampleRate;
        running_ = Ask(file_, sim::IOCTL_SET_SAMPLE_RATE, rate) == 0 &&
                   Ask(file_, sim::IOCTL_SET_TRANSPORT_EVENT, sim::TransportEventRecord{cookie_, eventValue}) == 0 &&
                   Ask(file_, sim::IOCTL_RESERVE_PIPES, sim::PipeReservation{cookie_, 1, 0, 0, 1}) == 0 &&
                   Ask(file_, sim::IOCTL_MAP_PIPE_BUFFER, sim::PipeBufferRequest{cookie_, 0, 0, 0, 2 * PeriodFrames}) != 0 &&
                   Ask(file_, sim::IOCTL_START_TRANSPORT, cookie_) == 0;
    }
    ~RunningTransport()
    {
        if (cookie_ != 0) {
            Ask(file_, sim::IOCTL_STOP_TRANSPORT, cookie_);
            DWORD returned = 0;
            DeviceIoControl(file_, sim::IOCTL_CLOSE_TRANSPORT, &cookie_, sizeof cookie_, nullptr, 0, &returned,
                            nullptr);
        }
        if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
        if (event_ != nullptr) CloseHandle(event_);
    }
    RunningTransport(const RunningTransport&) = delete;
    RunningTransport& operator=(const RunningTransport&) = delete;

    bool running() const { return running_; }
    HANDLE event() const { return event_; }

private:
    HANDLE file_ = INVALID_HANDLE_VALUE;
    HANDLE event_ = nullptr;
    std::uint32_t cookie_ = 0;
    bool running_ = false;
};

void CardClock(benchmark::State& state)
{
    win32::StartWaitProbe();
    machine_testing::TestMachine machine(machine_testing::Cards({"default"}),
                                         machine_testing::TestMachineOptions{machine::ClockMode::RealTime});
    for (auto _ : state) {
        RunningTransport transport(machine.InterfacePath(0));
        if (!transport.running()) {
            state.SkipWithError("the card did not start the transport");
            return;
        }
        std::vector<std::int64_t> late;
        late.reserve(static_cast<std::size_t>(2 * RunLength / std::chrono::nanoseconds(PeriodNs)));
        const Clock::time_point end = Clock::now() + RunLength;
        std::int64_t lastDue = 0;
        while (Clock::now() < end) {
            if (WaitForSingleObject(transport.event(), 1000) != WAIT_OBJECT_0) {
                state.SkipWithError("the card's clock stopped ticking");
                return;
            }
            win32::ThreadWaits waits;
            win32::ProbeThread(GetCurrentThreadId(), &waits);
            // Periods whose sets this wake took with its own: each as late as the worst of them.
            const std::int64_t periods = lastDue == 0 ? 1 : std::max<std::int64_t>(1, (waits.dueAt - lastDue + PeriodNs / 2) / PeriodNs);
            for (std::int64_t k = 1; k < periods; ++k) late.push_back(waits.lateness);
            late.push_back(std::max(waits.setAt - waits.dueAt, waits.lateness));
            lastDue = waits.dueAt;
        }
        g_Card = Summarise(std::move(late));
        Report(state, g_Card);
    }
}

// The same period kept by a plain thread at the card clock's priority.
void PlainRealTimeThread(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<std::int64_t> late;
        late.reserve(static_cast<std::size_t>(2 * RunLength / std::chrono::nanoseconds(PeriodNs)));
        std::thread sleeper([&] {
            sched_param param{};
            param.sched_priority = sched_get_priority_min(SCHED_FIFO) + ClockPriorityAboveLowest;
            pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
            const Clock::time_point epoch = Clock::now();
            const Clock::time_point end = epoch + RunLength;
            for (std::int64_t k = 1;; ++k) {
                const Clock::time_point due = epoch + std::chrono::nanoseconds(PeriodNs * k);
                if (due > end) break;
                std::this_thread::sleep_until(due);
                late.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - due).count());
            }
        });
        sleeper.join();
        g_Plain = Summarise(std::move(late));
        Report(state, g_Plain);
    }
}

void Configure(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(CardClock)->Apply(Configure);
BENCHMARK(PlainRealTimeThread)->Apply(Configure);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const auto ratio = [](double card, double plain) { return plain > 0 ? card / plain : 0.0; };
    std::printf("\nLateness of each period, 64 frames at 48 kHz, %lld s:\n", static_cast<long long>(RunLength.count()));
    std::printf("card's clock    median %8.1f us, 99th percentile %8.1f us, worst %8.1f us, %llu periods late\n",
                g_Card.medianUs, g_Card.p99Us, g_Card.worstUs, static_cast<unsigned long long>(g_Card.late));
    std::printf("plain thread    median %8.1f us, 99th percentile %8.1f us, worst %8.1f us, %llu periods late\n",
                g_Plain.medianUs, g_Plain.p99Us, g_Plain.worstUs, static_cast<unsigned long long>(g_Plain.late));
    std::printf("ratio           median %8.2f,    99th percentile %8.2f\n", ratio(g_Card.medianUs, g_Plain.medianUs),
                ratio(g_Card.p99Us, g_Plain.p99Us));
    return 0;
}
