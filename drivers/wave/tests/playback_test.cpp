// Playback through the wave client: what the card played against the
// conversion of what was written, the pre-fill and the start, first buffers
// shorter than the ring, loops, pause, restart, reset, close and positions.
#include <algorithm>
#include <string>

#include "stream_fixture.h"

namespace {

// Client samples of `bytes` bytes: the extremes and the conversion table's own
// vectors first, then a spread of values from a fixed generator.
std::vector<BYTE> TestSamples(unsigned bytes, std::size_t samples)
{
    std::vector<BYTE> data;
    switch (bytes) {
    case 1:
        data = {0x00, 0x80, 0xFF, 0x7F, 0x81, 0x01};
        break;
    case 2:
        data = {0x00, 0x80, 0xFF, 0x7F, 0x00, 0x00, 0xFF, 0xFF, 0x34, 0x12};
        break;
    case 3:
        data = {0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F, 0x56, 0x34, 0x12, 0xFF, 0xFF, 0xFF};
        break;
    default:
        data = {0x00, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0x7F, 0x78, 0x56, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFF};
        break;
    }
    std::uint32_t state = 0x2545F491;
    while (data.size() < samples * bytes) {
        state = state * 1664525u + 1013904223u;
        data.push_back(static_cast<BYTE>(state >> 24));
    }
    data.resize(samples * bytes);
    return data;
}

struct Header {
    DWORD first;   // the counting frames it holds, from
    DWORD frames;
    DWORD flags = 0;
    DWORD loops = 0;
    DWORD extraBytes = 0;  // bytes beyond its whole frames
};

}  // namespace

class PlaybackTest : public StreamTest {
public:
    // Writes the headers to a paused stream, which pre-fills the ring, then
    // restarts it and steps until every frame has moved and `returned`
    // headers came back; then plays out the ring. `moved` is the frames the
    // headers give with their loops.
    std::vector<const WAVEHDR*> PlayPaused(hosts::WaveStream& stream, const std::vector<Header>& headers,
                                           DWORD moved, std::size_t returned, std::vector<WAVEHDR*>& written)
    {
        // Pausing first makes each write only pre-fill the ring and never start the transport, so
        // the restart below is what starts the card.
        EXPECT_EQ(Client().Pause(stream), MMSYSERR_NOERROR);
        Hooks().ClearPlayed();
        for (const Header& h : headers) {
            std::vector<BYTE> data = CountingFrames(h.first, h.frames);
            // The 0x5A bytes form a tail shorter than a frame; ExpectPlayed fails if any of them
            // reach the card.
            data.resize(data.size() + h.extraBytes, 0x5A);
            hosts::WaveBuffer& buffer = Buffer(stream, data);
            buffer.Header().dwFlags |= h.flags;
            buffer.Header().dwLoops = h.loops;
            written.push_back(&buffer.Header());
            Queue(stream, buffer);
        }
        // Only min(moved, kRing) frames fit before the start, and 4 bytes per frame is the 2 x
        // 16-bit format every caller opens; for example, 15 frames moved within the ring gives 60.
        EXPECT_EQ(Position(stream), std::min(moved, kRing) * 4) << "the pre-fill";
        EXPECT_EQ(Client().Restart(stream), MMSYSERR_NOERROR);
        // Step k expects the position at kRing + k periods, capped at `moved`, and runs only while
        // the previous target was short of `moved`; when everything fits the pre-fill, no step
        // runs. For moved = kRing + kPeriod + 1 the targets are kRing + kPeriod, then moved, and
        // the loop ends.
        for (DWORD k = 1; kRing + (k - 1) * kPeriod < moved; ++k) Step(stream, std::min(moved, kRing + k * kPeriod) * 4);
        // `returned` counts WOM_DONE notifications, one per header. It is not the same as `moved`,
        // since a looped or empty header changes the frame count but not the header count.
        EXPECT_TRUE(stream.WaitFor(WOM_DONE, returned, kDeadlineMs));
        PlayOut();  // the ring's last frames
        // These are the headers in the order their WOM_DONE arrived; callers compare them against
        // `written` for queue order.
        return Returned(stream);
    }

    // The capture is these counting frames, then silence.
    void ExpectPlayed(const std::vector<DWORD>& frames)
    {
        // Channel 0 and channel 1 of the card capture are checked together, frame by frame.
        const auto left = Played(0), right = Played(1);
        // The capture may run past the listed frames; every frame beyond them has to be zero.
        ASSERT_GE(left.size(), frames.size());
        ASSERT_EQ(right.size(), left.size());
        for (std::size_t i = 0; i < left.size(); ++i) {
            const std::int32_t l = i < frames.size() ? CountedSample(frames[i], 0) : 0;
            const std::int32_t r = i < frames.size() ? CountedSample(frames[i], 1) : 0;
            if (left[i] != l || right[i] != r) {
                ADD_FAILURE() << "frame " << i << " played " << left[i] << ", " << right[i] << " for " << l << ", " << r;
                // It stops at the first mismatch, so one lost or repeated frame gives one failure
                // and not thousands.
                return;
            }
        }
    }
};

TEST_F(PlaybackTest, EveryFormatPlaysBitExact)
{
    // Three rings make the data run well past the pre-fill, so both the pre-fill and the
    // period-by-period conversion are exercised.
    constexpr DWORD kFrames = 3 * kRing;
    for (WORD channels : {1, 2})
        for (WORD bits : {8, 16, 24, 32}) {
            SCOPED_TRACE(testing::Message() << channels << " x " << bits << " bits");
            const unsigned bytes = bits / 8u;
            const DWORD block = channels * bytes;
            const std::vector<BYTE> data = TestSamples(bytes, kFrames * channels);
            hosts::WaveStream& stream = OpenStream(WaveDirection::Out, 0, channels, bits);
            Hooks().ClearPlayed();
            // The offset of 1 makes the driver read samples at an address not aligned to the
            // sample size.
            hosts::WaveBuffer& buffer = Buffer(stream, data, 1);  // at an odd address
            Queue(stream, buffer);
            // Since kFrames is above kRing, the write pre-fills exactly one ring of `block`-byte
            // frames.
            EXPECT_EQ(Position(stream), kRing * block);
            for (DWORD k = 1; kRing + k * kPeriod <= kFrames; ++k) Step(stream, (kRing + k * kPeriod) * block);
            ASSERT_TRUE(stream.WaitFor(WOM_DONE, 1, kDeadlineMs));
            PlayOut();

            const auto left = Played(0), right = Played(1);
            // Exactly kFrames frames: the step loop and PlayOut together play the data and nothing
            // more.
            ASSERT_EQ(left.size(), kFrames);
            ASSERT_EQ(right.size(), kFrames);
            for (DWORD f = 0; f < kFrames; ++f) {
                const BYTE* frame = &data[f * block];
                ASSERT_EQ(left[f], CardSample(frame, bytes)) << "frame " << f;
                // For mono, (channels - 1) * bytes is 0, so the right channel must carry the same
                // sample as the left; for stereo it reads the frame's second sample.
                ASSERT_EQ(right[f], CardSample(frame + (channels - 1) * bytes, bytes)) << "frame " << f;
            }
            // The table's own vectors.
            if (bits == 8 && channels == 1) {
                // These literal values fix the conversion independently of CardSample, so a
                // mistake shared by the helper and the driver would still show.
                EXPECT_EQ(left[0], static_cast<std::int32_t>(0x80000000));
                EXPECT_EQ(left[1], 0);
                EXPECT_EQ(left[2], 0x7F000000);
            }
            if (bits == 16 && channels == 1) {
                EXPECT_EQ(left[0], static_cast<std::int32_t>(0x80000000));
                EXPECT_EQ(right[0], static_cast<std::int32_t>(0x80000000));
            }
            if (bits == 24) {
                EXPECT_EQ(left[0], static_cast<std::int32_t>(0x80000000));
            }
            EXPECT_EQ(Client().Close(stream), MMSYSERR_NOERROR);
        }
}

// 24-bit samples move four frames at a time, and a block's last frames one by
// one. Headers of every length from 1 to 17 frames, each at another offset
// from alignment, fit the ring's pre-fill, so that each is converted as one
// block, and a longer header follows; they play bit-exact, and a read past a
// header's end shows under the address sanitizer.
TEST_F(PlaybackTest, TwentyFourBitBlocksOfEveryLengthPlayBitExact)
{
    // A 128-frame period gives a 256-frame ring that is larger than the 153 frames of headers 1 to
    // 17.
    constexpr DWORD kBigPeriod = 128;
    constexpr DWORD kBigRing = 2 * kBigPeriod;
    constexpr DWORD kLongest = 17;
    // 17 * 18 / 2 = 153 frames for headers 1..17, plus 256 frames for the last header, gives 409.
    constexpr DWORD kFrames = kLongest * (kLongest + 1) / 2 + kBigRing;
    // Only this test uses the 128-frame period; the loop below works out its step targets from
    // kBigPeriod and not kPeriod.
    Hooks().SetWaveBufferSizeRaw(kBigPeriod);
    for (WORD channels : {1, 2}) {
        SCOPED_TRACE(testing::Message() << channels << " x 24 bits");
        const DWORD block = channels * 3u;
        const std::vector<BYTE> data = TestSamples(3, kFrames * channels);
        hosts::WaveStream& stream = OpenStream(WaveDirection::Out, 0, channels, 24);
        EXPECT_EQ(Client().Pause(stream), MMSYSERR_NOERROR);
        Hooks().ClearPlayed();
        DWORD first = 0;
        // `first` grows by each length before the length is incremented, so header n starts at
        // n(n-1)/2: header 1 at 0, header 2 at 1, header 3 at 3, header 17 at 136. At 153 the
        // length 18 is over kLongest, so the last header takes the remaining 256 frames.
        for (DWORD frames = 1; first < kFrames; first += frames++) {
            if (frames > kLongest) frames = kFrames - first;
            // frames % 16 gives offsets 1..15, then 0 for the 16-frame header and 1 for the
            // 17-frame one.
            Queue(stream, Buffer(stream, std::span(data).subspan(first * block, frames * block), frames % 16));
        }
        EXPECT_EQ(Position(stream), kBigRing * block) << "the pre-fill";
        EXPECT_EQ(Client().Restart(stream), MMSYSERR_NOERROR);
        for (DWORD k = 1; kBigRing + (k - 1) * kBigPeriod < kFrames; ++k)
            Step(stream, std::min(kFrames, kBigRing + k * kBigPeriod) * block);
        // There are 17 short headers and the long one, 18 in all.
        ASSERT_TRUE(stream.WaitFor(WOM_DONE, kLongest + 1, kDeadlineMs));
        PlayOut();

        const auto left = Played(0), right = Played(1);
        // Trailing silence may follow, so only the first kFrames frames are compared.
        ASSERT_GE(left.size(), kFrames);
        for (DWORD f = 0; f < kFrames; ++f) {
            const BYTE* frame = &data[f * block];
            ASSERT_EQ(left[f], CardSample(frame, 3)) << "frame " << f;
            ASSERT_EQ(right[f], CardSample(frame + (channels - 1) * 3, 3)) << "frame " << f;
        }
        EXPECT_EQ(Client().Close(stream), MMSYSERR_NOERROR);
    }
}

TEST_F(PlaybackTest, TheFirstWritePrefillsTheRingThenStartsTheTransport)
{
    hosts::WaveStream& stream = OpenStream(WaveDirection::Out, 0, 2, 16);
    // With the log cleared first, the code list below holds only the requests made by the first
    // write.
    Hooks().ClearLog();
    Hooks().ClearPlayed();
    hosts::WaveBuffer& first = Buffer(stream, CountingFrames(0, 2 * kRing));
    hosts::WaveBuffer& second = Buffer(stream, CountingFrames(2 * kRing, kRing));
    Queue(stream, first);
    std::vector<DWORD> codes;
    for (const auto& request : Hooks().Log()) codes.push_back(request.code);
    // The first write sets the rate and starts the transport, in that order, after filling the
    // ring.
    EXPECT_EQ(codes, (std::vector<DWORD>{sim::IOCTL_SET_SAMPLE_RATE, sim::IOCTL_START_TRANSPORT}));
    EXPECT_EQ(Position(stream), kRing * 4) << "the ring filled before the start";
    Queue(stream, second);
    // Once running, a new header is not copied at once; the position moves only as periods play.
    EXPECT_EQ(Position(stream), kRing * 4) << "a running stream fills as the card plays";
    EXPECT_EQ(Hooks().CountOf(sim::IOCTL_START_TRANSPORT), 1u);

    // A single period of play leaves kPeriod frames in the capture, counting from frame 0 of the
    // first header.
    Step(stream, (kRing + kPeriod) * 4);
    const auto left = Played(0);
    ASSERT_EQ(left.size(), kPeriod);
    for (DWORD f = 0; f < kPeriod; ++f) EXPECT_EQ(left[f], CountedSample(f, 0));
    EXPECT_EQ(Client().Reset(stream), MMSYSERR_NOERROR);
    EXPECT_EQ(Client().Close(stream), MMSYSERR_NOERROR);
}

// A first buffer A of L frames, and B of three rings queued before the card
// starts: the card plays A, the frames of its first period A did not fill as
// silence, then B, each frame once and in order.
TEST_F(PlaybackTest, AShortFirstBufferLosesNothing)
{
    constexpr DWORD kB = 3 * kRing;
    // The lengths sit on each side of one period, one ring and beyond two rings, where the first
    // buffer's end meets B's start.
    for (DWORD l : {1u, kPeriod - 1, kPeriod, kPeriod + 1, kRing - 1, kRing, 2 * kRing + 3}) {
        SCOPED_TRACE(testing::Message() << "L = " << l);
        hosts::WaveStream& stream = OpenStream(WaveDirection::Out, 0, 2, 16);
        Hooks().ClearPlayed();
        hosts::WaveBuffer& a = Buffer(stream, CountingFrames(0, l));
        hosts::WaveBuffer& b = Buffer(stream, CountingFrames(l, kB));
        Queue(stream, a);
        Queue(stream, b);
        const DWORD total = l + kB;
        // When A is shorter than a period, the rest of the card's first period is silence; L = 1
        // gives kPeriod - 1 silent frames. From one period up there is no gap.
        const DWORD gap = l < kPeriod ? kPeriod - l : 0;
        // The position counts only client frames, so each target is kRing + k periods minus the
        // silent gap the card played.
        for (DWORD k = 1; kRing + (k - 1) * kPeriod - gap < total; ++k)
            Step(stream, std::min(total, kRing + k * kPeriod - gap) * 4);
        EXPECT_TRUE(stream.WaitFor(WOM_DONE, 2, kDeadlineMs));
        PlayOut();

        std::vector<std::int32_t> expected;
        // Frames below L count from 0, the next `gap` frames are 0, and later frames count from L
        // again. With L = 1, frame 0 is 0, frames 1..kPeriod-1 are silence and frame kPeriod is
        // counted frame 1.
        for (DWORD f = 0; f < total + gap; ++f)
            expected.push_back(f >= l && f < l + gap ? 0 : CountedSample(f < l ? f : f - gap, 0));
        std::vector<std::int32_t> left = Played(0);
        // Trailing silence past `expected` is cut off; a capture shorter than expected stays short
        // and fails the comparison.
        left.resize(std::min<std::size_t>(left.size(), expected.size()));
        EXPECT_EQ(left, expected);
        EXPECT_EQ(Client().Reset(stream), MMSYSERR_NOERROR);
        EXPECT_EQ(Client().Close(stream), MMSYSERR_NOERROR);
    }
}

TEST_F(PlaybackTest, Loops)
{
    constexpr DWORD kBoth = WHDR_BEGINLOOP | WHDR_ENDLOOP;
    // Each case gives the headers as {first, frames, flags, loops, extraBytes}; a loop runs from
    // the header with WHDR_BEGINLOOP to the one with WHDR_ENDLOOP, and the first header's loop
    // count gives the passes.
    const struct {
        const char* what;
        std::vector<Header> headers;
        std::vector<std::size_t> played;  // headers, in the order the card plays them
    } cases[] = {
        {"one header, three passes", {{0, 6, kBoth, 3}}, {0, 0, 0}},
        {"a loop count of 0 plays once", {{0, 6, kBoth, 0}, {6, 5}}, {0, 1}},
        {"three headers, two passes", {{0, 3, WHDR_BEGINLOOP, 2}, {3, 5}, {8, 2, WHDR_ENDLOOP}}, {0, 1, 2, 0, 1, 2}},
        {"headers before and after a loop", {{0, 4}, {4, 3, kBoth, 2}, {7, 2}}, {0, 1, 1, 2}},
        {"a loop of no frames plays nothing", {{0, 5}, {5, 0, kBoth, 0xFFFFFFFF}, {5, 6}}, {0, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        hosts::WaveStream& stream = OpenStream(WaveDirection::Out, 0, 2, 16);
        // The expected capture joins each header's counting frames in the order the card plays the
        // headers, so a loop shows up as repeated runs.
        std::vector<DWORD> frames;
        for (std::size_t h : c.played)
            for (DWORD f = 0; f < c.headers[h].frames; ++f) frames.push_back(c.headers[h].first + f);
        std::vector<WAVEHDR*> written;
        const auto returned =
            PlayPaused(stream, c.headers, static_cast<DWORD>(frames.size()), c.headers.size(), written);
        ExpectPlayed(frames);
        // Every header once, in queue order, after its last pass.
        EXPECT_EQ(returned, std::vector<const WAVEHDR*>(written.begin(), written.end()));
        // A returned header must be marked done and no longer queued.
        for (const WAVEHDR* header : written) EXPECT_EQ(header->dwFlags & (WHDR_DONE | WHDR_INQUEUE), WHDR_DONE);
        EXPECT_EQ(Client().Close(stream), MMSYSERR_NOERROR);
    }
}

// A loop's headers come back only after its last pass.
TEST_F(PlaybackTest, ALoopReturnsItsHeaderAfterTheLastPass)
{
    hosts::WaveStream& stream = OpenStream(WaveDirection::Out, 0, 2, 16);
    hosts::WaveBuffer& loop = Buffer(stream, CountingFrames(0, 6));
    loop.Header().dwFlags |= WHDR_BEGINLOOP | WHDR_ENDLOOP;
    loop.Header().dwLoops = 3;
    Queue(stream, loop);
    // The pre-fill holds loop passes one after another, and its position counts frames across
    // passes.
    EXPECT_EQ(Position(stream), kRing * 4);
    Step(stream, 12 * 4);
    // At 16 frames the third 6-frame pass (frames 12 to 17) is still playing, so the header is
    // held back.
    Step(stream, 16 * 4);
    EXPECT_EQ(stream.Count(WOM_DONE), 0u) << "the third pass has not ended";
    // 18 = 3 passes of 6 frames; the last pass has ended and the header comes back.
    Step(stream, 18 * 4);
    EXPECT_TRUE(stream.WaitFor(WOM_DONE, 1, kDeadlineMs));
    EXPECT_EQ(Client().Close(stream), MMSYSERR_NOERROR);
}

TEST_F(PlaybackTest, HeadersWithoutAWholeFrameComeBackInTurn)
{
    hosts::WaveStream& stream = OpenStream(WaveDirection::Out, 0, 2, 16);
    // The second header has no frames, the third holds only 3 bytes and the fifth only 1 byte, all
    // less than one 4-byte frame. 5 + 6 + 4 = 15 frames play, and all six headers must come back
    // in order.
    const std::vector<Header> headers = {{0, 5}, {5, 0}, {5, 0, 0, 0, 3}, {5, 6}, {11, 0, 0, 0, 1}, {11, 4}};
    std::vector<WAVEHDR*> written;
    const auto returned = PlayPaused(stream, headers, 15, headers.size(), written);
    std::vector<DWORD> frames(15);
    for (DWORD f = 0; f < 15; ++f) frames[f] = f;
    ExpectPlayed(frames);
    EXPECT_EQ(returned, std::vector<const WAVEHDR*>(written.begin(), written.end()));
    EXPECT_EQ(Client().Close(stream), MMSYSERR_NOERROR);
}

TEST_F(PlaybackTest, AWriteWhilePausedPrefillsAndRestartStarts)
{
    hosts::WaveStream& stream = OpenStream(WaveDirection::Out, 0, 2, 16);
    Hooks().ClearLog();
    EXPECT_EQ(Client().Pause(stream), MMSYSERR_NOERROR);
    hosts::WaveBuffer& buffer = Buffer(stream, CountingFrames(0, 2 * kRing));
    Queue(stream, buffer);
    EXPECT_EQ(Position(stream), kRing * 4);
    EXPECT_EQ(Hooks().CountOf(sim::IOCTL_START_TRANSPORT), 0u);
    // The pause never reaches the card while its transport has not run.
    EXPECT_EQ(Hooks().CountOf(sim::IOCTL_PAUSE_TRANSPORT), 0u) << "the transport never ran";
    // A paused stream does not start the card, so a period passes with nothing in the capture.
    Hooks().Advance(1);  // nothing runs
    EXPECT_EQ(Played(0).size(), 0u);

    EXPECT_EQ(Client().Restart(stream), MMSYSERR_NOERROR);
    std::vector<DWORD> codes;
    for (const auto& request : Hooks().Log()) codes.push_back(request.code);
    // The log was cleared before the pause and the pause sent nothing, so the restart is the first
    // to set the rate and start.
    EXPECT_EQ(codes, (std::vector<DWORD>{sim::IOCTL_SET_SAMPLE_RATE, sim::IOCTL_START_TRANSPORT}));
    Step(stream, (kRing + kPeriod) * 4);
    EXPECT_EQ(Played(0).size(), kPeriod);
    EXPECT_EQ(Client().Reset(stream), MMSYSERR_NOERROR);
    EXPECT_EQ(Client().Close(stream), MMSYSERR_NOERROR);
}

// A pause holds the card and the stream where they are; the restart goes on from there.
TEST_F(PlaybackTest, PauseAndRestartGoOnWhereTheStreamWas)
{
    hosts::WaveStream& stream = OpenStream(WaveDirection::Out, 0, 2, 16);
    Hooks().ClearPlayed();
    hosts::WaveBuffer& buffer = Buffer(stream, CountingFrames(0, 4 * kRing));
    Queue(stream, buffer);
    // The write started the card; one step plays 12 frames before the pause.
    Step(stream, 12 * 4);
    EXPECT_EQ(Client().Pause(stream), MMSYSERR_NOERROR);
    EXPECT_EQ(Hooks().CountOf(sim::IOCTL_PAUSE_TRANSPORT), 1u);
    EXPECT_EQ(Client().Pause(stream), MMSYSERR_NOERROR);
    // A second pause on a paused stream sends no request.
    EXPECT_EQ(Hooks().CountOf(sim::IOCTL_PAUSE_TRANSPORT), 1u) << "a paused transport is not paused again";
    Hooks().Advance(3);
    // The card advances 3 periods while paused and the position stays at 12 frames.
    EXPECT_EQ(Position(stream), 12u * 4);
    EXPECT_EQ(Client().Restart(stream), MMSYSERR_NOERROR);
    EXPECT_EQ(Client().Restart(stream), MMSYSERR_NOERROR);
    // One start comes from the first write and one from the first restart; the second restart
    // sends nothing.
    EXPECT_EQ(Hooks().CountOf(sim::IOCTL_START_TRANSPORT), 2u);
    // The steps pick up at k = 2, because the periods that passed while paused do not add to the
    // position.
    for (DWORD k = 2; k <= 6; ++k) Step(stream, (kRing + k * kPeriod) * 4);
    ASSERT_TRUE(stream.WaitFor(WOM_DONE, 1, kDeadlineMs));
    // These two periods play out the ring's last frames.
    Hooks().Advance(2);
    std::vector<DWORD> frames(4 * kRing);
    for (DWORD f = 0; f < frames.size(); ++f) frames[f] = f;
    // The whole run must hold frames 0..4kRing-1 with no silence in the middle, so the pause lost
    // and repeated nothing.
    ExpectPlayed(frames);
    EXPECT_EQ(Client().Close(stream), MMSYSERR_NOERROR);
}

TEST_F(PlaybackTest, RestartOfAPausedStreamWithNothingQueuedWaitsForTheNextWrite)
{
    hosts::WaveStream& stream = OpenStream(WaveDirection::Out, 0, 2, 16);
    hosts::WaveBuffer& first = Buffer(stream, CountingFrames(0, kPeriod));
    Queue(stream, first);  // pre-filled and returned at once
    ASSERT_TRUE(stream.WaitFor(WOM_DONE, 1, kDeadlineMs));
    EXPECT_EQ(Client().Pause(stream), MMSYSERR_NOERROR);
    EXPECT_EQ(Client().Restart(stream), MMSYSERR_NOERROR);
    // With nothing queued, the restart leaves the transport stopped; the one start counted came
    // from the first write.
    EXPECT_EQ(Hooks().CountOf(sim::IOCTL_START_TRANSPORT), 1u) << "stopped, not started";
    Hooks().Advance(1);
    EXPECT_EQ(Played(0).size(), 0u);

    hosts::WaveBuffer& second = Buffer(stream, CountingFrames(kPeriod, kPeriod));
    Queue(stream, second);
    // The next write sees a stopped stream and starts the transport again, as a first write does.
    EXPECT_EQ(Hooks().CountOf(sim::IOCTL_START_TRANSPORT), 2u);
    EXPECT_EQ(Client().Reset(stream), MMSYSERR_NOERROR);
    EXPECT_EQ(Client().Close(stream), MMSYSERR_NOERROR);
}

TEST_F(PlaybackTest, ResetReturnsEveryHeaderOnTheCallingThread)
{
    hosts::WaveStream& stream = OpenStream(WaveDirection::Out, 0, 2, 16);
    std::vector<WAVEHDR*> written;
    for (DWORD i = 0; i < 3; ++i) {
        hosts::WaveBuffer& buffer = Buffer(stream, CountingFrames(i * 2 * kRing, 2 * kRing));
        written.push_back(&buffer.Header());
        Queue(stream, buffer);
    }
    Step(stream, (kRing + kPeriod) * 4);
    Hooks().ClearLog();
    EXPECT_EQ(Client().Reset(stream), MMSYSERR_NOERROR);
    // Reset sends exactly one stop, even with a partly played header.
    EXPECT_EQ(Hooks().CountOf(sim::IOCTL_STOP_TRANSPORT), 1u);
    // Every header comes back in queue order, including the one the card was playing.
    EXPECT_EQ(Returned(stream), std::vector<const WAVEHDR*>(written.begin(), written.end()));
    for (const hosts::WaveNotification& n : stream.Notifications()) {
        if (n.message != WOM_DONE) continue;
        // The WOM_DONE notifications from a reset are delivered on the thread that called Reset.
        EXPECT_EQ(n.thread, GetCurrentThreadId());
        EXPECT_EQ(n.headerFlags & (WHDR_DONE | WHDR_INQUEUE), WHDR_DONE);
    }
    // After the reset the position goes back to 0 and the transport is stopped.
    EXPECT_EQ(Position(stream), 0u);
    EXPECT_EQ(Hooks().Transports()[0].state, machine::TransportInfo::State::Stopped);

    // The stream starts afresh: pre-fill, start, the card from the ring's start.
    Hooks().ClearPlayed();
    hosts::WaveBuffer& again = Buffer(stream, CountingFrames(0, 2 * kRing));
    Queue(stream, again);
    // After a reset, a write pre-fills one ring again, as on a new stream.
    EXPECT_EQ(Position(stream), kRing * 4);
    Step(stream, (kRing + kPeriod) * 4);
    std::vector<DWORD> frames(kPeriod);
    for (DWORD f = 0; f < kPeriod; ++f) frames[f] = f;
    ExpectPlayed(frames);
    EXPECT_EQ(Client().Reset(stream), MMSYSERR_NOERROR);
    EXPECT_EQ(Client().Close(stream), MMSYSERR_NOERROR);
}

TEST_F(PlaybackTest, CloseWithHeadersQueuedIsRefused)
{
    hosts::WaveStream& stream = OpenStream(WaveDirection::Out, 0, 2, 16);
    hosts::WaveBuffer& buffer = Buffer(stream, CountingFrames(0, 3 * kRing));
    Queue(stream, buffer);
    // While a header is queued, Close and Unprepare are both refused with WAVERR_STILLPLAYING and
    // the stream keeps running.
    EXPECT_EQ(Client().Close(stream), WAVERR_STILLPLAYING);
    EXPECT_EQ(Client().Unprepare(stream, buffer.Header()), WAVERR_STILLPLAYING);
    Step(stream, (kRing + kPeriod) * 4);  // the stream works on
    EXPECT_EQ(stream.Count(WOM_CLOSE), 0u);
    EXPECT_EQ(Client().Reset(stream), MMSYSERR_NOERROR);
    // The reset returns the header as done, which lets Unprepare and then Close succeed.
    EXPECT_EQ(buffer.Header().dwFlags & (WHDR_DONE | WHDR_INQUEUE), WHDR_DONE);
    EXPECT_EQ(Client().Unprepare(stream, buffer.Header()), MMSYSERR_NOERROR);
    EXPECT_EQ(buffer.Header().dwFlags & WHDR_PREPARED, 0u);
    EXPECT_EQ(Client().Close(stream), MMSYSERR_NOERROR);
    EXPECT_EQ(stream.Count(WOM_CLOSE), 1u);
    // The transport is gone once Close succeeds.
    EXPECT_TRUE(Hooks().Transports().empty());
}

// After the last header the card plays silence and the position stays.
TEST_F(PlaybackTest, ThePositionStopsAfterTheLastHeader)
{
    hosts::WaveStream& stream = OpenStream(WaveDirection::Out, 0, 2, 16);
    Hooks().ClearPlayed();
    hosts::WaveBuffer& buffer = Buffer(stream, CountingFrames(0, kRing + kPeriod));
    Queue(stream, buffer);
    Step(stream, (kRing + kPeriod) * 4);
    ASSERT_TRUE(stream.WaitFor(WOM_DONE, 1, kDeadlineMs));
    // Two periods play out the ring; any more would race the worker's silence.
    PlayOut();
    // The position stops at the frames written and does not grow with the silence that follows.
    EXPECT_EQ(Position(stream), (kRing + kPeriod) * 4);
    std::vector<DWORD> frames(kRing + kPeriod);
    for (DWORD f = 0; f < frames.size(); ++f) frames[f] = f;
    ExpectPlayed(frames);
    // One step and PlayOut's two periods make three periods in the capture, with nothing more.
    EXPECT_EQ(Played(0).size(), 3 * kPeriod);
    EXPECT_EQ(Client().Close(stream), MMSYSERR_NOERROR);
}

TEST_F(PlaybackTest, PositionFormats)
{
    hosts::WaveStream& stream = OpenStream(WaveDirection::Out, 0, 2, 24);
    // 2 x 24 bits makes 6-byte frames, so 30 bytes are 5 frames, and the write pre-fills all of
    // them.
    hosts::WaveBuffer& buffer = Buffer(stream, 5 * 6);
    Queue(stream, buffer);
    const struct {
        UINT asked, size;
        MMRESULT result;
        UINT answeredAs;
        DWORD value;
    } cases[] = {
        {TIME_BYTES, sizeof(MMTIME), MMSYSERR_NOERROR, TIME_BYTES, 30},
        {TIME_SAMPLES, sizeof(MMTIME), MMSYSERR_NOERROR, TIME_SAMPLES, 5},
        {TIME_MS, sizeof(MMTIME), MMSYSERR_NOERROR, TIME_BYTES, 30},
        {TIME_SMPTE, sizeof(MMTIME), MMSYSERR_NOERROR, TIME_BYTES, 30},
        {TIME_BYTES, 16, MMSYSERR_INVALPARAM, TIME_BYTES, 0xCCCCCCCC},
        {TIME_BYTES, 0, MMSYSERR_INVALPARAM, TIME_BYTES, 0xCCCCCCCC},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.asked << " size " << c.size);
        // 0xCCCCCCCC is put in the answer field beforehand, so a refused call can be seen to leave
        // it as it was.
        MMTIME time{};
        time.wType = c.asked;
        time.u.cb = 0xCCCCCCCC;
        // TIME_BYTES and TIME_SAMPLES are answered as asked (30 bytes, 5 frames); TIME_MS and
        // TIME_SMPTE are answered as bytes. A size below sizeof(MMTIME) is refused.
        EXPECT_EQ(Client().GetPosition(stream, time, c.size), c.result);
        EXPECT_EQ(time.wType, c.answeredAs);
        EXPECT_EQ(time.u.cb, c.value);
    }
    // A position request with a zero MMTIME pointer is refused with MMSYSERR_INVALPARAM.
    EXPECT_EQ(Client().Send(stream, WODM_GETPOS, 0, sizeof(MMTIME)), MMSYSERR_INVALPARAM);
    EXPECT_EQ(Client().Close(stream), MMSYSERR_NOERROR);
}
