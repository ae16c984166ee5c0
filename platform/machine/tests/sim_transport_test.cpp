// Transports: reservations across files, shared buffers and counters below
// 4 GiB, the free-running counter and the event once per period, pause and
// stop, sample rates, and the real-time clock.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "win32/thread_probe.h"

#include "sim_card_fixture.h"
#include "win32/time.h"

namespace sim_test {
namespace {

// Tests the simulated card's transports through a fixture that boots one card and opens one file
// before each test. Helpers wrap the reservation, mapping and event requests, each answered with
// one word. At and Read turn the card's 32-bit addresses into pointers, reading counters with
// acquire loads because a clock thread may write them. Most tests step the manual clock with
// Hooks().Advance, one period a step. RealTimeStream puts the card on a chosen clock mode and
// builds a one-pipe output stream for the timing tests. kOut and kIn are the two direction values;
// 2 is refused.
constexpr std::uint32_t kOut = 0, kIn = 1;

class SimTransportTest : public SimCardTest {
protected:
    void SetUp() override
    {
        Boot();
        file_ = Open();
        ASSERT_NE(file_, INVALID_HANDLE_VALUE);
    }
    void TearDown() override
    {
        if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    }

    static std::uint32_t Reserve(HANDLE file, std::uint32_t cookie, std::uint32_t dir, std::uint16_t first,
                                 std::uint16_t count, std::uint32_t mode = 1)
    {
        // mode defaults to 1; a mode of 0 is answered 2, like the other malformed reservations.
        return Word(file, IOCTL_RESERVE_PIPES, Bytes(PipeReservation{cookie, mode, dir, first, count}));
    }
    static std::uint32_t MapBuffer(HANDLE file, std::uint32_t cookie, std::uint32_t dir, std::uint16_t pipe,
                                   std::uint32_t frames)
    {
        // frames counts the whole buffer, both halves, so a 64-frame period maps 2 * 64. Asking
        // again with a different count is answered 0.
        return Word(file, IOCTL_MAP_PIPE_BUFFER, Bytes(PipeBufferRequest{cookie, dir, pipe, 0xBEEF, frames}));
    }
    static std::uint32_t MapPosition(HANDLE file, std::uint32_t cookie, std::uint32_t dir, std::uint16_t pipe)
    {
        return Word(file, IOCTL_MAP_PIPE_POSITION, Bytes(PipePositionRequest{cookie, dir, pipe, 0xBEEF}));
    }
    static std::uint32_t SetEventOf(HANDLE file, std::uint32_t cookie, HANDLE event)
    {
        // The handle travels as a 32-bit field, so only its low 32 bits reach the card.
        return Word(file, IOCTL_SET_TRANSPORT_EVENT,
                    Bytes(TransportEventRecord{cookie, static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(event))}));
    }
    template <class T>
    static T* At(std::uint32_t address)
    {
        // Widens the 32-bit value the card answered into a pointer in this process, relying on the
        // card's mappings lying below 4 GiB.
        return reinterpret_cast<T*>(static_cast<std::uintptr_t>(address));
    }
    static std::uint32_t Read(std::uint32_t counterAddress)
    {
        // An acquire load, so reads that follow it in this thread are not moved before it.
        return std::atomic_ref<std::uint32_t>(*At<std::uint32_t>(counterAddress)).load(std::memory_order_acquire);
    }

    // One output pipe on the real-time clock at `rate`, `half` frames a period, with its
    // event registered and its counter mapped; not started yet.
    struct Stream {
        std::uint32_t cookie = 0, buffer = 0, counter = 0;
        HANDLE event = nullptr;
    };
    Stream RealTimeStream(std::uint32_t rate, std::uint32_t half, machine::ClockMode mode = machine::ClockMode::RealTime)
    {
        // The clock mode is set before anything else and the rate before the transport opens;
        // passing Manual keeps the clock thread out so a test can step the real-time arithmetic
        // itself.
        Hooks().SetClockMode(mode);
        EXPECT_EQ(Word(file_, IOCTL_SET_SAMPLE_RATE, U32(rate)), 0u);
        Stream stream;
        stream.cookie = Word(file_, IOCTL_OPEN_TRANSPORT);
        stream.event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        EXPECT_EQ(SetEventOf(file_, stream.cookie, stream.event), 0u);
        EXPECT_EQ(Reserve(file_, stream.cookie, kOut, 0, 1), 0u);
        // One period is half the buffer, so the card alternates halves; 480 frames a period at
        // 48000 Hz is 10 ms.
        stream.buffer = MapBuffer(file_, stream.cookie, kOut, 0, 2 * half);
        EXPECT_NE(stream.buffer, 0u);
        stream.counter = MapPosition(file_, stream.cookie, kOut, 0);
        return stream;
    }

    HANDLE file_ = INVALID_HANDLE_VALUE;
};

TEST_F(SimTransportTest, ReservationsConflictAcrossFilesAndAnswerWhy)
{
    HANDLE other = Open();
    const std::uint32_t mine = Word(file_, IOCTL_OPEN_TRANSPORT);
    const std::uint32_t theirs = Word(other, IOCTL_OPEN_TRANSPORT);
    // Answer words: 0 reserves the pipes, 1 means a pipe is held by any transport, the asker's own
    // included, 2 means the request is malformed, and 3 means the cookie belongs to another file.
    // Malformed here covers pipes past 15, a count of 0, direction 2 and mode 0.
    EXPECT_EQ(Reserve(file_, mine, kOut, 2, 2), 0u);
    EXPECT_EQ(Reserve(other, theirs, kOut, 3, 2), 1u) << "pipe 3 is held";
    EXPECT_EQ(Reserve(file_, mine, kOut, 3, 1), 1u) << "also by the same transport";
    EXPECT_EQ(Reserve(other, theirs, kIn, 2, 2), 0u) << "the other direction is free";
    EXPECT_EQ(Reserve(other, theirs, kOut, 15, 2), 2u);
    EXPECT_EQ(Reserve(other, theirs, kOut, 0, 0), 2u);
    EXPECT_EQ(Reserve(other, theirs, 2, 0, 1), 2u);
    EXPECT_EQ(Reserve(other, theirs, kOut, 0, 1, 0), 2u);
    EXPECT_EQ(Reserve(other, mine, kOut, 0, 1), 3u) << "a cookie of another file";

    // Checks need no transport.
    HANDLE plain = Open();
    // A plain file with no transport may check. 0 means free; held, out-of-range, unusable-marked
    // pipes and direction 2 give nonzero.
    EXPECT_EQ(Word(plain, IOCTL_CHECK_PIPES, Bytes(PipeCheck{kOut, 0, 2})), 0u);
    EXPECT_NE(Word(plain, IOCTL_CHECK_PIPES, Bytes(PipeCheck{kOut, 3, 1})), 0u);
    EXPECT_NE(Word(plain, IOCTL_CHECK_PIPES, Bytes(PipeCheck{kOut, 16, 1})), 0u);
    EXPECT_NE(Word(plain, IOCTL_CHECK_PIPES, Bytes(PipeCheck{2, 0, 1})), 0u);
    Hooks().MarkPipeUnusable(kIn, 9);
    EXPECT_NE(Word(plain, IOCTL_CHECK_PIPES, Bytes(PipeCheck{kIn, 9, 1})), 0u);
    // Pipes held through the hook count as held for reservations too: pipe 13 lies in 12 and 13.
    Hooks().HoldPipes(kIn, 12, 2);
    EXPECT_EQ(Reserve(other, theirs, kIn, 13, 1), 1u);

    // Closing mine's transport frees output pipes 2 and 3 for the other file.
    ASSERT_EQ(Ioctl(file_, IOCTL_CLOSE_TRANSPORT, U32(mine), 0).ok, TRUE);
    EXPECT_EQ(Reserve(other, theirs, kOut, 2, 2), 0u) << "closing released them";
    CloseHandle(other);
    CloseHandle(plain);
}

TEST_F(SimTransportTest, OnePipeStreamMovesAudioThenCounterThenEventOncePerPeriod)
{
    constexpr std::uint32_t kBuffer = 64;  // frames per half
    machine::CardHooks hooks = Hooks();
    // Input pipe 5 gets a ramp; after one period, input frame f is expected to hold f << 16.
    hooks.SetInputSignal(5, machine::Signal::Ramp(1 << 16));
    const std::uint32_t cookie = Word(file_, IOCTL_OPEN_TRANSPORT);
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, "Daveror transport 0x1a2b3c4d5e");
    ASSERT_EQ(SetEventOf(file_, cookie, event), 0u);
    ASSERT_EQ(Reserve(file_, cookie, kOut, 1, 1), 0u);
    ASSERT_EQ(Reserve(file_, cookie, kIn, 5, 1), 0u);
    const std::uint32_t out = MapBuffer(file_, cookie, kOut, 1, 2 * kBuffer);
    const std::uint32_t in = MapBuffer(file_, cookie, kIn, 5, 2 * kBuffer);
    ASSERT_NE(out, 0u);
    ASSERT_NE(in, 0u);
    // Mappings start on a 4096-byte page boundary.
    EXPECT_EQ(out % 4096, 0u);
    EXPECT_EQ(MapBuffer(file_, cookie, kOut, 1, 2 * kBuffer), out) << "the same mapping again";
    EXPECT_EQ(MapBuffer(file_, cookie, kOut, 1, kBuffer), 0u);
    EXPECT_EQ(MapBuffer(file_, cookie, kOut, 2, 2 * kBuffer), 0u) << "not reserved";
    EXPECT_EQ(MapBuffer(file_, cookie, kOut, 1, 0), 0u);
    const std::uint32_t counter = MapPosition(file_, cookie, kIn, 5);
    ASSERT_NE(counter, 0u);
    EXPECT_EQ(MapPosition(file_, cookie, kIn, 5), counter);
    EXPECT_EQ(MapPosition(file_, cookie, kIn, 6), 0u);
    for (std::uint32_t f = 0; f < 2 * kBuffer; ++f) {
        EXPECT_EQ(At<std::int32_t>(in)[f], 0) << "zero-filled";
        At<std::int32_t>(out)[f] = static_cast<std::int32_t>(1000 + f);  // both halves filled before the start
    }
    ASSERT_EQ(Word(file_, IOCTL_START_TRANSPORT, U32(cookie)), 0u);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT) << "a start sets nothing";

    // One period of 64 frames at 4 bytes a frame moves the counter 256 bytes and sets the
    // auto-reset event once.
    hooks.Advance(1);
    EXPECT_EQ(Read(counter), kBuffer * 4);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT) << "once per period";
    // Only the first half has played, frames holding 1000 through 1063.
    const std::vector<std::int32_t> played = hooks.Played(1);
    ASSERT_EQ(played.size(), kBuffer);
    EXPECT_EQ(played.front(), 1000);
    EXPECT_EQ(played.back(), static_cast<std::int32_t>(1000 + kBuffer - 1));
    for (std::uint32_t f = 0; f < kBuffer; ++f)
        EXPECT_EQ(At<std::int32_t>(in)[f], static_cast<std::int32_t>(f << 16));

    // The counter runs free: it never folds back at the buffer's end.
    hooks.Advance(9);
    EXPECT_EQ(Read(counter), 10 * kBuffer * 4);
    // Ramp frame n lands at index n % 128. The last write to index 0 was frame 512 = 8 * 64, in
    // the ninth period, since the tenth filled the second half.
    EXPECT_EQ(At<std::int32_t>(in)[0], static_cast<std::int32_t>((8 * kBuffer) << 16));
    EXPECT_EQ(hooks.Transports().at(0).period, kBuffer);

    // The client lets go of its handle; the card still holds the event.
    CloseHandle(event);
    hooks.Advance(1);
    // The period after the client's close still runs, and the card still reports an event.
    EXPECT_TRUE(hooks.Transports().at(0).hasEvent);

    // Pause keeps the counter at 11 periods through three advances. Start resumes from there, and
    // stop resets it to 0 and keeps it there.
    ASSERT_EQ(Word(file_, IOCTL_PAUSE_TRANSPORT, U32(cookie)), 0u);
    hooks.Advance(3);
    EXPECT_EQ(Read(counter), 11 * kBuffer * 4) << "paused: kept";
    ASSERT_EQ(Word(file_, IOCTL_START_TRANSPORT, U32(cookie)), 0u);
    hooks.Advance(1);
    EXPECT_EQ(Read(counter), 12 * kBuffer * 4) << "resumed from there";
    ASSERT_EQ(Word(file_, IOCTL_STOP_TRANSPORT, U32(cookie)), 0u);
    EXPECT_EQ(Read(counter), 0u);
    hooks.Advance(2);
    EXPECT_EQ(Read(counter), 0u);

    ASSERT_EQ(Ioctl(file_, IOCTL_CLOSE_TRANSPORT, U32(cookie), 0).ok, TRUE);
    EXPECT_EQ(Read(counter), 0u) << "still readable by a late reader until the file closes";
}

TEST_F(SimTransportTest, EachEventSetIsStampedWithThePerformanceCounter)
{
    const std::uint32_t cookie = Word(file_, IOCTL_OPEN_TRANSPORT);
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    ASSERT_EQ(SetEventOf(file_, cookie, event), 0u);
    ASSERT_EQ(Reserve(file_, cookie, kOut, 0, 1), 0u);
    ASSERT_NE(MapBuffer(file_, cookie, kOut, 0, 2 * 64), 0u);
    ASSERT_EQ(Word(file_, IOCTL_START_TRANSPORT, U32(cookie)), 0u);
    // Starting alone stamps nothing; stamps come only as periods pass.
    EXPECT_EQ(Hooks().TransportEventStamps().total, 0u);

    LARGE_INTEGER before, after;
    // Each stamp must fall strictly between the two QueryPerformanceCounter readings taken around
    // the three periods, and the stamps must increase.
    QueryPerformanceCounter(&before);
    Hooks().Advance(3);
    QueryPerformanceCounter(&after);
    machine::EventStampLog log = Hooks().TransportEventStamps();
    ASSERT_EQ(log.total, 3u);
    ASSERT_EQ(log.stamps.size(), 3u);
    EXPECT_GT(log.stamps[0], before.QuadPart);
    EXPECT_LT(log.stamps[0], log.stamps[1]);
    EXPECT_LT(log.stamps[1], log.stamps[2]);
    EXPECT_LT(log.stamps[2], after.QuadPart);

    // The newest are kept, oldest first.
    Hooks().Advance(4096);
    log = Hooks().TransportEventStamps();
    EXPECT_EQ(log.total, 3u + 4096);
    ASSERT_EQ(log.stamps.size(), 4096u);
    EXPECT_TRUE(std::is_sorted(log.stamps.begin(), log.stamps.end()));
    EXPECT_GT(log.stamps.front(), after.QuadPart) << "the first three are gone";
    CloseHandle(event);
}

TEST_F(SimTransportTest, TwoPipeRingCountsEightBytesAFrame)
{
    const std::uint32_t cookie = Word(file_, IOCTL_OPEN_TRANSPORT);
    ASSERT_EQ(Reserve(file_, cookie, kOut, 4, 2), 0u);
    const std::uint32_t ring = MapBuffer(file_, cookie, kOut, 4, 2 * 512);
    ASSERT_NE(ring, 0u);
    EXPECT_EQ(MapBuffer(file_, cookie, kOut, 5, 2 * 512), 0u) << "only the reservation's first pipe";
    const std::uint32_t counter = MapPosition(file_, cookie, kOut, 4);
    // Pipes 4 and 5 share one interleaved ring mapped on pipe 4: frame f holds f, then -f, eight
    // bytes a frame. One 512-frame period therefore moves the counter 4096 bytes.
    for (std::uint32_t f = 0; f < 512; ++f) {
        At<std::int32_t>(ring)[2 * f] = static_cast<std::int32_t>(f);
        At<std::int32_t>(ring)[2 * f + 1] = -static_cast<std::int32_t>(f);
    }
    ASSERT_EQ(Word(file_, IOCTL_START_TRANSPORT, U32(cookie)), 0u);
    Hooks().Advance(1);
    EXPECT_EQ(Read(counter), 512u * 8);
    EXPECT_EQ(Hooks().Played(4).at(511), 511);
    EXPECT_EQ(Hooks().Played(5).at(511), -511);
}

TEST_F(SimTransportTest, StreamingRequestsRefuseWithAnswerWords)
{
    // A cookie that was never opened is answered 1 by start, stop and pause, and with address 0 by
    // both maps.
    EXPECT_EQ(Word(file_, IOCTL_START_TRANSPORT, U32(0x1234)), 1u);
    EXPECT_EQ(Word(file_, IOCTL_STOP_TRANSPORT, U32(0x1234)), 1u);
    EXPECT_EQ(Word(file_, IOCTL_PAUSE_TRANSPORT, U32(0x1234)), 1u);
    EXPECT_EQ(MapBuffer(file_, 0x1234, kOut, 0, 128), 0u);
    EXPECT_EQ(MapPosition(file_, 0x1234, kOut, 0), 0u);
    const std::uint32_t cookie = Word(file_, IOCTL_OPEN_TRANSPORT);
    EXPECT_EQ(Word(file_, IOCTL_START_TRANSPORT, U32(cookie)), 1u) << "nothing reserved";

    HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
    // A mutex, a value that is not a handle, and an event refused through the hook are all
    // answered 1. After the refused registration the transport has no event.
    EXPECT_EQ(SetEventOf(file_, cookie, mutex), 1u) << "not an event";
    EXPECT_EQ(SetEventOf(file_, cookie, reinterpret_cast<HANDLE>(std::uintptr_t{0x7FFFFFF0})), 1u);
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    Hooks().RefuseEvent(true);
    EXPECT_EQ(SetEventOf(file_, cookie, event), 1u);
    EXPECT_FALSE(Hooks().Transports().at(0).hasEvent);
    Hooks().RefuseEvent(false);
    EXPECT_EQ(SetEventOf(file_, cookie, event), 0u);
    CloseHandle(mutex);
    CloseHandle(event);
}

TEST_F(SimTransportTest, SampleRatesFollowTheFamily)
{
    const struct {
        const char* preset;
        std::uint32_t rate;
        std::uint32_t supported;
    } cases[] = {
        {"default", 96000, 1},   {"default", 22050, 0},  {"zavo24-10", 48000, 1}, {"zavo24-10", 32000, 0},
        {"zavo24-60", 25001, 1}, {"zavo24-60", 24000, 0}, {"dazarorora-c0", 8000, 1}, {"dazarorora-c0", 88200, 0},
        {"zavo24-50", 96000, 1}, {"zavo24-50", 12000, 0}, {"zavo24-20", 44100, 1}, {"zavo24-20", 96000, 0},
        {"zavo24-30", 8000, 1},  {"zavo24-30", 88200, 0}, {"zavo24-70", 11025, 1}, {"tarnex-90", 88200, 1},
        {"tarnex-b0", 22050, 0}, {"kaltor-100", 32000, 1}, {"kaltor-100", 8000, 0},
        {"zavo24-60", 25000, 1}, {"zavo24-60", 100000, 1}, {"zavo24-60", 100001, 0}, {"zavo24-60", 16000, 1},
    };
    // Each case boots a new card with its own instance name. Open(++card) reaches the card just
    // booted, since card 0 is the one from SetUp.
    std::size_t card = 0;
    for (const auto& c : cases) {
        Boot(machine::MakePreset(c.preset, "inst" + std::to_string(card)));
        HANDLE file = Open(++card);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        EXPECT_EQ(Word(file, IOCTL_CHECK_SAMPLE_RATE, U32(c.rate)), c.supported) << c.preset << " " << c.rate;
        EXPECT_EQ(Word(file, IOCTL_SET_SAMPLE_RATE, U32(c.rate)), c.supported ? 0u : 1u) << c.preset;
        // A refused rate leaves the card at 44100.
        EXPECT_EQ(Hooks(card).Settings().sampleRate, c.supported ? c.rate : 44100u);
        CloseHandle(file);
    }
    // With rate lock enforced and the lock flag sent through the mixer, a different rate is
    // answered 2 while 44100 is still answered 0.
    Hooks().EnforceRateLock(true);
    Send(file_, {CMD_SET_FLAGS, 0, 0, DRIVER_FLAG_RATE_LOCK});
    EXPECT_EQ(Word(file_, IOCTL_SET_SAMPLE_RATE, U32(48000)), 2u);
    EXPECT_EQ(Word(file_, IOCTL_SET_SAMPLE_RATE, U32(44100)), 0u);
    // A card's own list of rates stands in for its family's.
    Hooks().SetSupportedRates({44100, 96000});
    // With the list {44100, 96000}, 96000 is supported and 48000 is not.
    EXPECT_EQ(Word(file_, IOCTL_CHECK_SAMPLE_RATE, U32(96000)), 1u);
    EXPECT_EQ(Word(file_, IOCTL_CHECK_SAMPLE_RATE, U32(48000)), 0u);
}

TEST_F(SimTransportTest, RealTimeClockTicksAtTheSampleRate)
{
    // Twenty 10 ms periods are 0.2 s; the elapsed-time check allows 0.18 s.
    const auto [cookie, buffer, counter, event] = RealTimeStream(48000, 480);  // 10 ms periods
    ASSERT_NE(buffer, 0u);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(Word(file_, IOCTL_START_TRANSPORT, U32(cookie)), 0u);
    unsigned wakes = 0;
    while (wakes < 20) {
        ASSERT_EQ(WaitForSingleObject(event, 2000), WAIT_OBJECT_0);
        ++wakes;
        const std::uint32_t position = Read(counter);
        // Each wake finds the counter at a whole period, a multiple of 480 * 4 bytes.
        EXPECT_EQ(position % (480 * 4), 0u);
        // As a driver does: refill the half the card has just left, while it plays the other.
        std::int32_t* half = At<std::int32_t>(buffer) + ((position / 4) % 960 < 480 ? 480 : 0);
        for (unsigned f = 0; f < 480; ++f)
            half[f] = static_cast<std::int32_t>(wakes);
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(elapsed, 0.18);
    EXPECT_GE(Read(counter), 20u * 480 * 4);
    EXPECT_NE(Hooks().Played(0).back(), 0) << "the card played what the client wrote";
    ASSERT_EQ(Word(file_, IOCTL_STOP_TRANSPORT, U32(cookie)), 0u);
    // 30 ms is three periods in which a running clock would have moved the counter.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(Read(counter), 0u) << "a stopped transport stays at 0";
    CloseHandle(event);
}

// The event the client names and registers is the very object the card sets, and the
// card's own reference keeps it, name and all, after the client closed its handle.
TEST_F(SimTransportTest, TheCardHoldsTheNamedEventItWasGiven)
{
    const char name[] = "Daveror transport 0x1f0000abcd";
    const std::uint32_t cookie = Word(file_, IOCTL_OPEN_TRANSPORT);
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, name);
    HANDLE unrelated = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    ASSERT_EQ(SetEventOf(file_, cookie, event), 0u);
    // The check is on the event object per cookie: an unrelated event and another cookie both fail
    // it.
    EXPECT_TRUE(Hooks().TransportEventIs(cookie, event));
    EXPECT_FALSE(Hooks().TransportEventIs(cookie, unrelated));
    EXPECT_FALSE(Hooks().TransportEventIs(cookie + 1, event));

    CloseHandle(event);
    SetLastError(0);
    // Reopening the name after the client's close finds the existing object, kept alive by the
    // card's reference, and the new handle matches it.
    HANDLE again = CreateEventA(nullptr, FALSE, FALSE, name);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS) << "the card still holds the named event";
    EXPECT_TRUE(Hooks().TransportEventIs(cookie, again));

    ASSERT_EQ(SetEventOf(file_, cookie, unrelated), 0u);  // a later registration replaces it
    EXPECT_TRUE(Hooks().TransportEventIs(cookie, unrelated));
    CloseHandle(again);
    SetLastError(0);
    // Once replaced, the card released the first event, so the name is free and a new object is
    // created.
    HANDLE fresh = CreateEventA(nullptr, FALSE, FALSE, name);
    EXPECT_NE(GetLastError(), ERROR_ALREADY_EXISTS) << "the card let go of the first event";
    CloseHandle(fresh);
    CloseHandle(unrelated);
}

// A second stream opens its transport while the clock thread is setting the first one's
// event: the clock must not lose an event nor read what the open rearranges.
TEST_F(SimTransportTest, TransportsOpenWhileTheClockSetsEvents)
{
    // 32 frames at 96000 Hz is a third of a millisecond, so many periods pass while the 300 opens
    // run.
    const Stream stream = RealTimeStream(96000, 32);  // a third of a millisecond a period
    const std::uint32_t cookie = stream.cookie;
    HANDLE event = stream.event;
    ASSERT_EQ(Word(file_, IOCTL_START_TRANSPORT, U32(cookie)), 0u);

    std::atomic<bool> done{false};
    std::atomic<unsigned> wakes{0};
    // The 10 ms timeout lets the waiter see done even when no event arrives.
    std::thread waiter([&] {
        while (!done.load())
            if (WaitForSingleObject(event, 10) == WAIT_OBJECT_0) ++wakes;
    });
    HANDLE other = Open();
    // Each round opens a transport on the other file and registers, then closes, an event,
    // changing the card's transports while the clock sets the first stream's event.
    for (unsigned i = 0; i < 300; ++i) {
        HANDLE event2 = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        const std::uint32_t second = Word(other, IOCTL_OPEN_TRANSPORT);
        EXPECT_EQ(SetEventOf(other, second, event2), 0u);
        CloseHandle(event2);
    }
    // A loaded computer may run the opens before the clock's first period: give it time.
    for (int i = 0; i < 500 && wakes.load() == 0; ++i) Sleep(10);
    done = true;
    waiter.join();
    EXPECT_GT(wakes.load(), 0u);
    CloseHandle(other);
    ASSERT_EQ(Word(file_, IOCTL_STOP_TRANSPORT, U32(cookie)), 0u);
    CloseHandle(event);
}


// The real-time clock's arithmetic, stepped by hand at chosen moments: the clock
// thread stays out (manual mode) while the test looks as the clock would.
TEST_F(SimTransportTest, ALateWakeCatchesUpPeriodByPeriodEachAtItsOwnDeadline)
{
    // StepClock(now) does what the clock would at that moment and returns the next deadline it
    // would wait for.
    const Stream stream = RealTimeStream(48000, 64, machine::ClockMode::Manual);
    ASSERT_EQ(Word(file_, IOCTL_START_TRANSPORT, U32(stream.cookie)), 0u);
    const auto epoch = Hooks().Transports().at(0).epoch;
    // Deadline k is the epoch plus k periods of 64 frames at 48000 Hz, about 1.333 ms each;
    // periods(n) is n periods in counter bytes, 256 each.
    const auto deadline = [&](int k) {
        return epoch + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                           std::chrono::duration<double>(64.0 * k / 48000));
    };
    const auto periods = [](std::uint32_t count) { return count * 64u * 4u; };

    // One microsecond early, nothing ticks and deadline 1 stays next.
    EXPECT_EQ(Hooks().StepClock(deadline(1) - std::chrono::microseconds(1)), deadline(1));
    EXPECT_EQ(Read(stream.counter), 0u) << "nothing moves before the first deadline";

    // On time: one period, and the event carries its deadline to whoever it wakes.
    win32::StartWaitProbe();
    DWORD waiterId = 0;
    HANDLE waiter = CreateThread(
        nullptr, 0, [](LPVOID event) -> DWORD { return WaitForSingleObject(static_cast<HANDLE>(event), 5000); },
        stream.event, 0, &waiterId);
    // The waiter must already be blocked on the event so the probe records the due time its wake
    // carries.
    ASSERT_TRUE(win32::WaitUntilBlocked(waiterId, 0, 5000));
    EXPECT_EQ(Hooks().StepClock(deadline(1)), deadline(2));
    ASSERT_EQ(WaitForSingleObject(waiter, 5000), WAIT_OBJECT_0);
    CloseHandle(waiter);
    win32::ThreadWaits waits;
    ASSERT_TRUE(win32::ProbeThread(waiterId, &waits));
    // The wake carries deadline 1, in nanoseconds of the steady clock.
    EXPECT_EQ(waits.dueAt, std::chrono::nanoseconds(deadline(1).time_since_epoch()).count());
    EXPECT_EQ(Read(stream.counter), periods(1));

    // A wake a period and a half late: each missed period ticks once, at its own
    // deadline, and the next keeps its own; the card moved exactly three periods.
    const auto late = deadline(3) + std::chrono::microseconds(666);
    // 666 µs past deadline 3: the first step ticks deadline 2's period and returns 3, the second
    // ticks 3 and returns 4, and the third, still before deadline 4, ticks nothing.
    EXPECT_EQ(Hooks().StepClock(late), deadline(3));
    EXPECT_EQ(Read(stream.counter), periods(2));
    EXPECT_EQ(Hooks().StepClock(late), deadline(4));
    EXPECT_EQ(Read(stream.counter), periods(3));
    EXPECT_EQ(Hooks().StepClock(late), deadline(4)) << "not doubled, not shortened";
    EXPECT_EQ(Read(stream.counter), periods(3));

    // Seconds behind (a stopped process): the card counts on from the wake.
    const auto stalled = deadline(4) + std::chrono::seconds(2);
    // Two seconds past deadline 4, one step ticks a single period and sets the next deadline one
    // period after the wake rather than at deadline 5.
    const auto next = Hooks().StepClock(stalled);
    EXPECT_EQ(Read(stream.counter), periods(4));
    EXPECT_EQ(next, stalled + (deadline(1) - epoch));
    CloseHandle(stream.event);
}

TEST_F(SimTransportTest, ClocksRefusedRealTimeSchedulingSaySoOnceAndRunOn)
{
    machine::RefuseRealTimeScheduling(true);
    Boot();  // a second card, with a clock of its own
    HANDLE second = Open(1);
    ::testing::internal::CaptureStderr();
    // Both cards' clocks are put on real time while real-time scheduling is refused; the line must
    // appear once however many clocks start, and the events still come.
    const Stream stream = RealTimeStream(48000, 480);
    Hooks(1).SetClockMode(machine::ClockMode::RealTime);
    ASSERT_EQ(Word(file_, IOCTL_START_TRANSPORT, U32(stream.cookie)), 0u);
    EXPECT_EQ(WaitForSingleObject(stream.event, 2000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(stream.event, 2000), WAIT_OBJECT_0) << "the clock runs on";
    const std::string said = ::testing::internal::GetCapturedStderr();
    // Switched back before the assertions, so a failing one cannot leave later tests refused.
    machine::RefuseRealTimeScheduling(false);
    const std::string line = "the cards' clocks run without real-time scheduling";
    ASSERT_NE(said.find(line), std::string::npos) << said;
    EXPECT_EQ(said.find(line, said.find(line) + 1), std::string::npos) << "said once: " << said;
    // The answer word is not checked; the stream is stopped before its event handle closes.
    Word(file_, IOCTL_STOP_TRANSPORT, U32(stream.cookie));
    CloseHandle(stream.event);
    CloseHandle(second);
}

}  // namespace
}  // namespace sim_test
