// What one mixer-message round trip costs a program whose card the machine
// service runs, against a raw request and reply of the same size between
// two processes over the same kind of socket, measured in the same run:
//   - the console's request: one message (1060 bytes), a bus gain read;
//   - the ASIO driver's request: three monitor settings (3172 bytes).
// The served round trip is the whole way: the handle, the system buffer,
// the program's connection to the service, the service's dispatch to the
// card driver and the reply copied back. The raw one is a child process
// that sends back each datagram it receives. Aim: within 2x of the raw
// round trip. The median rows give the served round trip's time, the raw
// one's and their ratio.
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <machine_testing/test_machine.h>
#include <windows.h>

#include "mixer_request.h"

namespace {

using namespace bench;

// A child process that answers each datagram with the same bytes.
class RawEcho {
public:
    RawEcho()
    {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return;
        child_ = ::fork();
        if (child_ == 0) {
            ::close(ends[0]);
            std::vector<char> buffer(1 << 17);
            ssize_t got = 0;
            while ((got = ::recv(ends[1], buffer.data(), buffer.size(), 0)) > 0)
                if (::send(ends[1], buffer.data(), static_cast<std::size_t>(got), MSG_NOSIGNAL) != got) break;
            _exit(0);
        }
        ::close(ends[1]);
        socket_ = ends[0];
    }
    ~RawEcho()
    {
        if (socket_ >= 0) ::close(socket_);
        if (child_ > 0) ::waitpid(child_, nullptr, 0);
    }
    RawEcho(const RawEcho&) = delete;
    RawEcho& operator=(const RawEcho&) = delete;

    bool Ready() const { return socket_ >= 0 && child_ > 0; }
    bool RoundTrip(BYTE* bytes, std::size_t size) const
    {
        return ::send(socket_, bytes, size, MSG_NOSIGNAL) == static_cast<ssize_t>(size) &&
               ::recv(socket_, bytes, size, 0) == static_cast<ssize_t>(size);
    }

private:
    int socket_ = -1;
    pid_t child_ = -1;
};

// Each iteration makes `batch` pairs of a served round trip then a raw one, each timed
// on its own, so that both meet the machine in the same state (on a virtual machine a
// process that waits on another processor costs a wake of the processor, and a batch
// of one kind would settle the processes where they wait the least); the iteration's
// time is one served round trip's, and the counters give the raw one's time and the ratio.
void RoundTrips(benchmark::State& state, MixerRequest request)
{
    machine_testing::TestMachine machine({machine::MakePreset("default")},
                                         {.hosting = machine::CardHosting::Served});
    HANDLE card = CreateFileA(machine.InterfacePath(0).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    DWORD returned = 0;
    auto send = [&] {
        return DeviceIoControl(card, machine::sim::IOCTL_MIXER_MESSAGE, request.data(), request.size(),
                               request.data(), request.size(), &returned, nullptr);
    };
    RawEcho raw;
    if (card == INVALID_HANDLE_VALUE || send() != TRUE || returned != request.size() || !AllDone(request) ||
        !raw.Ready()) {
        state.SkipWithError("the served card or the raw echo did not answer");
        if (card != INVALID_HANDLE_VALUE) CloseHandle(card);
        return;
    }
    using Clock = std::chrono::steady_clock;
    constexpr int batch = 64;
    std::vector<BYTE> bytes(request.data(), request.data() + request.size());
    std::chrono::duration<double, std::nano> served{0}, direct{0};
    for (auto _ : state) {
        std::chrono::duration<double, std::nano> servedHere{0};
        for (int i = 0; i < batch; ++i) {
            const Clock::time_point start = Clock::now();
            benchmark::DoNotOptimize(send());
            const Clock::time_point sent = Clock::now();
            benchmark::DoNotOptimize(raw.RoundTrip(bytes.data(), bytes.size()));
            const Clock::time_point echoed = Clock::now();
            servedHere += sent - start;
            direct += echoed - sent;
        }
        state.SetIterationTime(std::chrono::duration<double>(servedHere).count() / batch);
        served += servedHere;
    }
    CloseHandle(card);
    const double calls = static_cast<double>(state.iterations()) * batch;
    if (calls == 0.0 || direct.count() <= 0.0) return;
    state.counters["raw_round_trip_ns"] = direct.count() / calls;
    state.counters["ratio"] = served / direct;
}

void ConsoleMessage(benchmark::State& state) { RoundTrips(state, ConsoleGainRead()); }
void AsioMessages(benchmark::State& state) { RoundTrips(state, AsioMonitorSettings()); }

void Configure(benchmark::internal::Benchmark* benchmark)
{
    benchmark->UseManualTime()->Repetitions(9)->ReportAggregatesOnly(true)->Iterations(200);
}

BENCHMARK(ConsoleMessage)->Apply(Configure);
BENCHMARK(AsioMessages)->Apply(Configure);

}  // namespace

BENCHMARK_MAIN();
