// The card as a program reaches it, through the machine service, answers
// every request as it does in process: the same bytes, the same failures and
// last errors. Both paths reach the same card, the test's own: once by its
// own open, once through the service that the test's cards are, on a card
// reset before each so that both start alike.
#include <algorithm>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "machine/machine.h"
#include "machine_testing/served_files.h"
#include "machine_testing/test_machine.h"
#include "sim_requests.h"
#include "win32/kernel.h"

namespace {

using namespace sim_test;

// The requests of one case, and what came back. Where the pages a mapping answers
// lie differs by path; whether there are any does not.
class Steps : public Requests {
public:
    // answers_ is a reference, so the vector must outlive the Steps; ExpectSameAnswers keeps one
    // vector per path.
    Steps(HANDLE file, std::vector<Reply>& answers) : file_(file), answers_(answers) {}

    HANDLE File() const noexcept { return file_; }
    Reply Ask(DWORD code, std::vector<BYTE> in, DWORD outSize)
    {
        // Every answer is kept in order, so the two paths' answers pair up by index.
        answers_.push_back(Ioctl(file_, code, std::move(in), outSize));
        return answers_.back();
    }
    // Asks for 4 output bytes and reads them as one word.
    std::uint32_t AskWord(DWORD code, std::vector<BYTE> in = {}) { return Ask(code, std::move(in), 4).As<std::uint32_t>(); }
    // A mapping: the address it answered, kept as "some" or "none".
    void* Map(DWORD code, std::vector<BYTE> in)
    {
        // Only whether the address is 0 is kept, so the two paths compare equal though their pages
        // lie at different addresses; ok, error and returned are still compared.
        Reply reply = Ioctl(file_, code, std::move(in), 4);
        const auto address = reply.As<std::uint32_t>();
        reply.out = {static_cast<BYTE>(address != 0)};
        answers_.push_back(reply);
        // The real address is handed back so the case can use the pages.
        return reinterpret_cast<void*>(std::uintptr_t{address});
    }
    // Something the case saw besides an answer: a counter, a sample, an event.
    void Note(std::vector<BYTE> seen)
    {
        // Recorded as a successful answer with the seen bytes as output, so it is compared like
        // any other.
        Reply reply;
        reply.ok = TRUE;
        reply.out = std::move(seen);
        answers_.push_back(std::move(reply));
    }

private:
    HANDLE file_;
    std::vector<Reply>& answers_;
};

class ServiceWire : public ::testing::TestWithParam<const char*> {
protected:
    // Runs the case on a fresh card by each path and compares every answer.
    void ExpectSameAnswers(const std::function<void(Steps&)>& steps)
    {
        // Index 0 holds the in-process answers and index 1 the served ones, indexed by the bool.
        std::vector<Reply> answers[2];
        for (const bool served : {false, true}) {
            // Resetting the card before each pass lets both passes start from the same state.
            machine_.Hooks(0).Reset();
            HANDLE file = Open(served);
            // A failed open ends ExpectSameAnswers there, and nothing is compared.
            ASSERT_NE(file, INVALID_HANDLE_VALUE) << (served ? "served" : "in process");
            Steps run(file, answers[served]);
            steps(run);
            EXPECT_TRUE(CloseHandle(file));
        }
        // Different counts stop the comparison before any indexing; otherwise every pair is
        // checked, and each mismatch is reported with its index.
        ASSERT_EQ(answers[0].size(), answers[1].size());
        for (std::size_t i = 0; i < answers[0].size(); ++i) {
            const Reply& here = answers[0][i];
            const Reply& there = answers[1][i];
            // The output bytes are compared but not printed.
            EXPECT_TRUE(here.ok == there.ok && here.error == there.error && here.returned == there.returned &&
                        here.out == there.out)
                << "answer " << i << ": in process ok " << here.ok << " error " << here.error << " returned "
                << here.returned << ", served ok " << there.ok << " error " << there.error << " returned "
                << there.returned;
        }
    }

    HANDLE Open(bool served)
    {
        const auto open = [&] {
            return CreateFileA(machine_.InterfacePath(0).c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        };
        // The in-process open is a plain CreateFileA on the interface path.
        if (!served) return open();
        // The open happens while throughTheService exists, and the handle is still used after it
        // is destroyed on return.
        const machine_testing::ServedFiles throughTheService(machine_.Directory());
        return open();
    }

    // Each parameter names a preset, so every case runs on each card listed below; unlike
    // ServicePrograms, no hosting is set here.
    machine_testing::TestMachine machine_{{machine::MakePreset(GetParam())}};
};

TEST_P(ServiceWire, CardInformationAndItsRefusals)
{
    ExpectSameAnswers([](Steps& steps) {
        steps.Ask(IOCTL_GET_DRIVER_VERSION, {}, 4);
        // One byte short of the 4 that the version needs.
        steps.Ask(IOCTL_GET_DRIVER_VERSION, {}, 3);
        steps.Ask(IOCTL_GET_CAPS, {}, 680);
        steps.Ask(IOCTL_GET_CAPS, {}, 8);  // the box type, of a box card only
        steps.Ask(IOCTL_GET_CAPS, {}, 100);
        steps.Ask(IOCTL_GET_ERROR_TEXT, {}, kErrorTextSize);
        steps.Ask(CardControlCode(0x9FF), {1, 2, 3}, 16);                 // no such code
        steps.Ask(IOCTL_MIXER_MESSAGE, std::vector<BYTE>(200'000), 200'000);  // more than any record
    });
}

TEST_P(ServiceWire, EveryMixerCommandOnEveryKindOfChannel)
{
    std::vector<Msg> messages;
    // 51 commands by 8 channels by 4 kinds by 6 values make 9,792 messages.
    for (std::uint32_t command = 0; command <= 50; ++command)
        for (const std::uint16_t channel : {0, 1, 7, 8, 15, 16, 31, 200})
            for (const std::uint32_t kind : {0u, 1u, 2u, 3u})  // the three kinds and none
                for (const std::uint32_t value : {0u, 1u, 3u, 500u, 1001u, static_cast<std::uint32_t>(-6 * 256)})
                    messages.push_back({command, channel, kind, value, channel % 3u});
    ExpectSameAnswers([&](Steps& steps) {
        const std::uint32_t cookie = steps.AskWord(IOCTL_OPEN_MIXER);
        // Sent in batches of at most kMaxMixerMessages; the last batch takes the rest.
        for (std::size_t first = 0; first < messages.size(); first += kMaxMixerMessages) {
            const std::size_t count = std::min<std::size_t>(kMaxMixerMessages, messages.size() - first);
            const std::vector<BYTE> request = Requests::MixerRequest(std::span(messages).subspan(first, count));
            steps.Ask(IOCTL_MIXER_MESSAGE, request, static_cast<DWORD>(request.size()));
        }
        // Requests the card refuses whole: no message, too many, sizes that disagree.
        steps.Ask(IOCTL_MIXER_MESSAGE, Requests::U32(0), 4);
        const std::vector<BYTE> tooMany = Requests::MixerRequest(std::vector<Msg>(kMaxMixerMessages + 1, Msg{2}));
        steps.Ask(IOCTL_MIXER_MESSAGE, tooMany, static_cast<DWORD>(tooMany.size()));
        const std::vector<BYTE> one = Requests::MixerRequest(std::vector<Msg>(1, Msg{2}));
        // The declared output size is 4 bytes less than the request.
        steps.Ask(IOCTL_MIXER_MESSAGE, one, static_cast<DWORD>(one.size() - 4));
        // A wrong cookie first, then the right one, then the same one again once it is closed.
        steps.Ask(IOCTL_CLOSE_MIXER, Requests::U32(cookie + 1), 0);
        steps.Ask(IOCTL_CLOSE_MIXER, Requests::U32(cookie), 0);
        steps.Ask(IOCTL_CLOSE_MIXER, Requests::U32(cookie), 0);
    });
}

TEST_P(ServiceWire, MetersAndNotificationsOfChangesMadeElsewhere)
{
    ExpectSameAnswers([this](Steps& steps) {
        const std::uint32_t cookie = steps.AskWord(IOCTL_OPEN_MIXER);
        MeterRecord meters{};
        meters.cookie = cookie;
        steps.Ask(IOCTL_GET_METERS, Bytes(meters), sizeof meters);  // meters off
        const std::vector<BYTE> on = Requests::MixerRequest(std::vector<Msg>(1, Msg{CMD_SET_METERS, 0, 0, 1}));
        steps.Ask(IOCTL_MIXER_MESSAGE, on, static_cast<DWORD>(on.size()));
        // ExternalSet changes gains from outside this handle. -256u * channel wraps to the
        // unsigned form of -256 * channel, e.g. channel 2 gives -512.
        for (std::uint16_t channel = 0; channel < 12; ++channel)
            machine_.Hooks(0).ExternalSet(CMD_SET_GAIN, channel, CHANNEL_BUS_OUT, 0, -256u * channel);
        steps.Ask(IOCTL_GET_METERS, Bytes(meters), sizeof meters);
        NotifyBuffer notes{};
        notes.cookie = cookie;
        // A count of 3 asks for fewer notes than the 12 changes made; kNotifyCapacity then asks
        // for the rest, and a third read with the same count follows.
        notes.count = 3;
        steps.Ask(IOCTL_GET_NOTIFICATIONS, Bytes(notes), sizeof notes);
        notes.count = kNotifyCapacity;
        steps.Ask(IOCTL_GET_NOTIFICATIONS, Bytes(notes), sizeof notes);
        steps.Ask(IOCTL_GET_NOTIFICATIONS, Bytes(notes), sizeof notes);
        // A cookie that no mixer was opened with.
        notes.cookie = cookie + 7;
        steps.Ask(IOCTL_GET_NOTIFICATIONS, Bytes(notes), sizeof notes);
        // One byte short of a meter record.
        steps.Ask(IOCTL_GET_METERS, Bytes(meters), sizeof meters - 1);
    });
}

TEST_P(ServiceWire, SettingsAndTheirRefusals)
{
    ExpectSameAnswers([](Steps& steps) {
        // Each delay is set and then read back for the same speaker, whatever the set answered.
        for (const SpeakerDelayRecord delay : {SpeakerDelayRecord{2, 40}, {9, 1}, {1, 251}}) {
            steps.Ask(IOCTL_SET_SPEAKER_DELAY, Bytes(delay), 0);
            steps.Ask(IOCTL_GET_SPEAKER_DELAY, Bytes(SpeakerDelayRecord{delay.speaker, 0}), sizeof delay);
        }
        WaveConfigRecord config{};
        config.outputCount = 2;
        config.outputs[0] = {WAVE_MODE_NIMBREL, 2};
        config.outputs[1] = {WAVE_MODE_WDM, 4};
        steps.Ask(IOCTL_SET_WAVE_CONFIG, Bytes(config), 0);
        // The same record with an outputCount of 40.
        config.outputCount = 40;
        steps.Ask(IOCTL_SET_WAVE_CONFIG, Bytes(config), 0);
        steps.Ask(IOCTL_GET_WAVE_CONFIG, {}, sizeof config);
        // A name ending in a zero byte, one with no zero, and one of kCardNameSize + 1 bytes.
        steps.Ask(IOCTL_SET_CARD_NAME, {'S', 't', 'u', 'd', 'i', 'o', 0}, 0);
        steps.Ask(IOCTL_SET_CARD_NAME, {'N', 'o', 'E', 'n', 'd'}, 0);
        steps.Ask(IOCTL_SET_CARD_NAME, std::vector<BYTE>(kCardNameSize + 1, 'x'), 0);
        // Caps are read after the names, so whatever name stuck shows in the compared bytes.
        steps.Ask(IOCTL_GET_CAPS, {}, 680);
        // Each size goes to both the wave and the GSIF setting, and the reads after the loop show
        // what the three sets left.
        for (const std::uint32_t size : {1024u, 1000u, 64u}) {
            steps.Ask(IOCTL_SET_WAVE_BUFFER_SIZE, Requests::U32(size), 0);
            steps.Ask(IOCTL_SET_GSIF_BUFFER_SIZE, Requests::U32(size), 0);
        }
        steps.Ask(IOCTL_GET_WAVE_BUFFER_SIZE, {}, 4);
        steps.Ask(IOCTL_GET_GSIF_BUFFER_SIZE, {}, 4);
        // Each rate is checked before it is set.
        for (const std::uint32_t rate : {48000u, 12345u, 8000u, 96000u}) {
            steps.Ask(IOCTL_CHECK_SAMPLE_RATE, Requests::U32(rate), 4);
            steps.Ask(IOCTL_SET_SAMPLE_RATE, Requests::U32(rate), 4);
        }
    });
}

// A whole transport: reservations, the event, the shared pages and the clock moving them.
TEST_P(ServiceWire, ATransportFromOpenToClose)
{
    ExpectSameAnswers([this](Steps& steps) {
        const std::uint32_t cookie = steps.AskWord(IOCTL_OPEN_TRANSPORT);
        // The same open, asked with 8 output bytes instead of 4.
        steps.Ask(IOCTL_OPEN_TRANSPORT, {}, 8);
        // Includes a repeat of the first reservation and one with cookie + 9, which no transport
        // has.
        for (const PipeReservation reservation : {PipeReservation{cookie, 1, 0, 0, 2}, {cookie, 1, 0, 0, 2},
                                                  {cookie, 1, 0, 100, 2}, {cookie + 9, 1, 0, 2, 2},
                                                  {cookie, 2, 0, 2, 2}, {cookie, 1, 1, 0, 2}})
            steps.AskWord(IOCTL_RESERVE_PIPES, Bytes(reservation));
        for (const PipeCheck check : {PipeCheck{0, 0, 2}, {0, 4, 2}, {5, 0, 1}, {1, 1, 1}})
            steps.AskWord(IOCTL_CHECK_PIPES, Bytes(check));

        HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
        const auto handleValue = [](HANDLE handle) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handle)); };
        // An event under a wrong cookie, the literal 0xFFF0 as a handle, a mutex instead of an
        // event, and last the event itself.
        for (const TransportEventRecord record : {TransportEventRecord{cookie + 9, handleValue(event)},
                                                  {cookie, 0xFFF0}, {cookie, handleValue(mutex)},
                                                  {cookie, handleValue(event)}})
            steps.AskWord(IOCTL_SET_TRANSPORT_EVENT, Bytes(record));

        // Only the first buffer mapping and the first position mapping are used; the others are
        // there for their answers.
        auto* samples = static_cast<std::int32_t*>(steps.Map(IOCTL_MAP_PIPE_BUFFER, Bytes(PipeBufferRequest{cookie, 0, 0, 0, 64})));
        steps.Map(IOCTL_MAP_PIPE_BUFFER, Bytes(PipeBufferRequest{cookie, 0, 0, 0, 0}));
        steps.Map(IOCTL_MAP_PIPE_BUFFER, Bytes(PipeBufferRequest{cookie, 0, 4, 0, 64}));
        steps.Map(IOCTL_MAP_PIPE_BUFFER, Bytes(PipeBufferRequest{cookie, 1, 0, 0, 64}));
        auto* counter = static_cast<std::uint32_t*>(steps.Map(IOCTL_MAP_PIPE_POSITION, Bytes(PipePositionRequest{cookie, 0, 0})));
        steps.Map(IOCTL_MAP_PIPE_POSITION, Bytes(PipePositionRequest{cookie, 0, 6}));
        // Checked after all the mappings, so every mapping answer is recorded first; a null ends
        // the case, and that pass then has fewer answers.
        ASSERT_NE(samples, nullptr);
        ASSERT_NE(counter, nullptr);
        // 64 frames of two channels, each sample distinct: frame * 1000 + 7.
        for (int frame = 0; frame < 64 * 2; ++frame) samples[frame] = frame * 1000 + 7;

        // A zero wait on the auto-reset event also clears it, so each look sees only signals since
        // the last.
        const auto seeCounterAndEvent = [&] {
            steps.Note(Bytes(*counter));
            steps.Note({static_cast<BYTE>(WaitForSingleObject(event, 0) == WAIT_OBJECT_0)});
        };
        steps.AskWord(IOCTL_START_TRANSPORT, Requests::U32(cookie));
        // Moves the card's clock by 3 directly, the same on both paths, so the counter, the event
        // and the played samples can be compared.
        machine_.Hooks(0).Advance(3);
        seeCounterAndEvent();
        // The samples from Played(0), compared byte for byte.
        const std::vector<std::int32_t> played = machine_.Hooks(0).Played(0);
        steps.Note({reinterpret_cast<const BYTE*>(played.data()),
                    reinterpret_cast<const BYTE*>(played.data() + played.size())});
        // Paused, then one more step of the clock, then stopped, each followed by the same look at
        // the counter and the event.
        steps.AskWord(IOCTL_PAUSE_TRANSPORT, Requests::U32(cookie));
        machine_.Hooks(0).Advance(1);
        seeCounterAndEvent();
        steps.AskWord(IOCTL_STOP_TRANSPORT, Requests::U32(cookie));
        seeCounterAndEvent();
        // A stop under a wrong cookie, then two closes, the second of a transport already closed,
        // then a pipe check after the close.
        steps.AskWord(IOCTL_STOP_TRANSPORT, Requests::U32(cookie + 9));
        steps.Ask(IOCTL_CLOSE_TRANSPORT, Requests::U32(cookie), 0);
        steps.Ask(IOCTL_CLOSE_TRANSPORT, Requests::U32(cookie), 0);
        steps.AskWord(IOCTL_CHECK_PIPES, Bytes(PipeCheck{0, 0, 2}));
        CloseHandle(mutex);
        CloseHandle(event);
    });
}

// Hyphens become underscores because test names may hold only letters, digits and underscores, so
// driver-error runs as driver_error.
INSTANTIATE_TEST_SUITE_P(Cards, ServiceWire, ::testing::Values("default", "kaltor-100", "driver-error"),
                         [](const auto& card) {
                             std::string name = card.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
