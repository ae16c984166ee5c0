// Loading a session as the user does: the round trip of a card's whole
// state, the reader's edge cases on the window, the order of the last steps,
// files that are damaged or hostile, a wave-device configuration that
// differs, and the shell's recent link.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <algorithm>
#include <bit>
#include <functional>
#include <random>

#include "mixer/fader.h"
#include "mixer/gang.h"
#include "session_fixture.h"
#include "strips/card_features.h"
#include "strips/master_panel.h"
#include "window/card_restart.h"

namespace {

using machine::sim::MixerState;

// Every value a session keeps on `card`, varied by `seed`; the routes a
// session does not keep (odd busses, a pipe off its own bus without virtual
// outputs) are left alone.
void Vary(MixerState& m, const CapabilitiesRecord& caps, int seed)
{
    // Odd n gives 4 and even n gives -10 stored as an unsigned 32-bit value. Neighbouring channels
    // therefore alternate, and seeds 1 and 2 give each channel the opposite level.
    const auto nominal = [](int n) { return n % 2 != 0 ? 4u : static_cast<std::uint32_t>(-10); };
    for (int i = 0; i < caps.InputBusses; ++i) {
        // Only channels whose flags allow a trim or a nominal level get one; with seed 1, channel
        // 2 gets trim 5.
        if (caps.InputFlags[i] & INPUT_FLAG_TRIM) m.inputs[i].trim = seed * 3 + i;
        if (caps.InputFlags[i] & INPUT_FLAG_NOMINAL) m.inputs[i].nominal = nominal(i + seed);
    }
    // A route's gain drops by 256 for each step of channel, bus and seed, and its mute alternates
    // with channel plus seed. Its third field runs modulo 1001, so channel 0 to bus 0 with seed 1
    // gives gain -256, mute 1 and 1.
    const auto route = [seed](int channel, int bus) {
        return machine::sim::RouteState{-(channel + bus + seed) * 256, static_cast<std::uint32_t>((channel + seed) % 2),
                                        static_cast<std::uint32_t>((channel * 37 + bus * 11 + seed) % 1001)};
    };
    // Only the even bus of each pair gets routes, since the session keeps one set of routes per
    // pair.
    for (int b = 0; b < caps.OutputBusses; b += 2) {
        for (int j = 0; j < caps.InputBusses; ++j) m.Monitor(j, b) = route(j, b);
        // Pipes are offset by 40 in the route formula, so their values differ from the inputs'
        // values on the same bus.
        if (caps.VirtualOutputs != 0)
            for (int p = 0; p < caps.OutputPipes; ++p) m.Pipe(p, b) = route(p + 40, b);
    }
    // Without virtual outputs a pipe reaches only its own bus, and only that route's gain and mute
    // are set.
    if (caps.VirtualOutputs == 0)
        for (int p = 0; p < caps.OutputPipes; ++p) {
            m.Pipe(p, p).gain = route(p, p).gain;
            m.Pipe(p, p).mute = route(p, p).mute;
        }
    // Every output bus, odd ones included, gets its own gain and mute; bus 0 with seed 2 gets gain
    // -512 and is unmuted.
    for (int b = 0; b < caps.OutputBusses; ++b) {
        m.busOut[b].gain = -(b + seed) * 256;
        m.busOut[b].mute = static_cast<std::uint32_t>((b + seed) % 2);
        if (caps.OutputBusFlags[b] & BUS_FLAG_NOMINAL) m.busOut[b].nominal = nominal(b + seed);
    }
    // A source the card offers: its last one, or the internal clock.
    m.inputClock = static_cast<std::uint16_t>(seed % 2 != 0 ? std::bit_width(caps.InputClockMask & 0xFF) - 1 : 0);
    // The card either switches its digital mode or, in the output-clock family, picks output clock
    // 1 or 2; other cards keep both fields unchanged.
    if (HasDigitalModeSwitch(caps))
        m.digitalMode = static_cast<std::uint32_t>(seed % 3);
    else if (caps.Family == FAMILY_OUTPUT_CLOCK)
        m.outputClock = static_cast<std::uint16_t>(1 + seed % 2);
    m.spdifFormat = static_cast<std::uint32_t>(seed % 2);
    // Odd seeds turn on the rate lock and wave sync at 48000, and even seeds clear both at 96000,
    // so seeds 1 and 2 differ in each of these fields.
    m.userFlags = seed % 2 != 0 ? DRIVER_FLAG_RATE_LOCK | DRIVER_FLAG_SYNC_WAVE : 0;
    m.lockedRate = seed % 2 != 0 ? 48000 : 96000;
}

WaveConfigRecord ToRecord(const machine::sim::WaveConfigRecord& config)
{
    // The simulator's record and the driver's record must be the same size, so the byte copy below
    // fills the whole record and reads nothing beyond it.
    static_assert(sizeof config == sizeof(WaveConfigRecord));
    WaveConfigRecord record;
    std::memcpy(&record, &config, sizeof record);
    return record;
}

class SessionLoad : public SessionTest {
protected:
    using SessionTest::SessionTest;

    // The card's values and settings, varied by `seed`.
    void SetCard(int seed)
    {
        // Starts from the card's current mixer so that the fields Vary leaves alone keep their
        // values, then writes the result back raw.
        MixerState mixer = Hooks().Mixer();
        Vary(mixer, Caps(), seed);
        Hooks().SetMixerRaw(mixer);
        // The GSIF buffer size and the eight speaker delays live outside the mixer. Seed 1 gives
        // delays 1 to 8 and seed 2 gives 2 to 9, which is how the cases tell whether a session
        // line was applied.
        card_->SetGsifBufferSize(seed % 2 != 0 ? 256 : 1024);
        for (DWORD s = 0; s < 8; ++s) card_->SetSpeakerDelay(s, s + static_cast<DWORD>(seed));
    }
    // The session of the card set with `seed`, as the writer writes it.
    std::string Saved(int seed)
    {
        SetCard(seed);
        // Writing through the window gives the exact text the writer produces, which the cases
        // then edit.
        const std::string path = Path("saved.kvs");
        form_->WriteSession(path);
        // WriteSession records the path as the session name; clearing it lets each later check see
        // only the name a load sets.
        form_->SessionName.clear();
        return ReadFile(path);
    }
    // `text` read as a session file.
    void ReadText(const std::string& text, const std::string& name = "load.kvs")
    {
        // The file always lands at the same path, so each case overwrites the previous case's
        // file.
        WriteFile(Path(name), text);
        form_->ReadSession(Path(name));
    }
    DWORD SpeakerDelay(DWORD speaker)
    {
        // Starts at 0, so a failed read reports 0 rather than an uninitialised value.
        DWORD delay = 0;
        card_->GetSpeakerDelay(speaker, &delay);
        return delay;
    }
    std::size_t SentCount(DWORD code) { return Requests(code); }
};

// `text` with the first `from` replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    // A pattern missing from the text fails the test and leaves the text unchanged, so a change in
    // the writer shows up here instead of as an edit that silently does nothing.
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

std::string ReplacedAll(std::string text, const std::string& from, const std::string& to)
{
    // The search resumes after the inserted text, so a replacement that contains the pattern is
    // not scanned again and cannot loop.
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// `text` without its lines that start with `prefix`.
std::string Without(const std::string& text, const std::string& prefix)
{
    std::string kept;
    for (std::size_t start = 0; start < text.size();) {
        // Lines end at CRLF, and a last line without one runs to the end of the text. A kept line
        // keeps its line end.
        std::size_t end = text.find("\r\n", start);
        end = end == std::string::npos ? text.size() : end + 2;
        // When the prefix is longer than what remains of the text, compare reports a mismatch, so
        // short final lines are kept.
        if (text.compare(start, prefix.size(), prefix) != 0) kept += text.substr(start, end - start);
        start = end;
    }
    return kept;
}

class SessionRoundTrip : public SessionLoad, public ::testing::WithParamInterface<const char*> {
protected:
    // Each parameter is a preset name, and the fixture gets a single card built from that preset.
    SessionRoundTrip() : SessionLoad({machine::MakePreset(GetParam())}) {}
};

TEST_P(SessionRoundTrip, EveryValueComesBack)
{
    ASSERT_TRUE(Open());
    // F2 shows bus 2. The session must bring that pair back after F1 moves away from it.
    Key(VK_F1 + 1);
    SetCard(1);
    // The gang buttons are clicked before saving so that the gang arrays differ from the defaults;
    // the arrays are captured below after the save.
    Click(*form_->InStrips[0].GangButton());
    Click(*form_->MasterPanel()->GangButton());
    Click(*form_->OutStrips[0].GangButton());
    const std::string path = Path("Mix.kvs");
    Save(path);
    const CardState saved = State();
    std::vector<BYTE> inputGangs(8), outputGangs(8), playbackGangs(8);
    form_->InStrips[0].GetGangs(inputGangs.data(), 8);
    form_->MasterPanel()->GetGangStates(outputGangs.data(), 8);
    form_->OutStrips[0].GetGangs(playbackGangs.data(), 8);

    // Everything changed: values, gangs, the pair shown and the wave devices.
    SetCard(2);
    // A stored wave configuration other than the session's makes the load ask its question, which
    // is answered Yes below.
    machine::sim::WaveConfigRecord other{};
    other.outputCount = 1;
    other.outputs[0] = {0, 8};
    Hooks().SetStoredWaveConfigRaw(other);
    Click(*form_->InStrips[0].GangButton());
    Click(*form_->MasterPanel()->GangButton());
    Click(*form_->OutStrips[0].GangButton());
    Key(VK_F1);
    // Without a difference here, the checks after the load would pass whether or not anything was
    // applied.
    ASSERT_NE(State(), saved);

    // The log is cleared so the reads checked below come only from the load.
    ClearLog();
    desktop().QueueAnswers({IDYES});
    Load(path);
    EXPECT_EQ(MixerDiff(State().mixer, saved.mixer), "");
    EXPECT_EQ(State().settings, saved.settings);
    EXPECT_EQ(BoxTexts().size(), 1u) << "only the question of the wave devices";
    EXPECT_EQ(form_->DisplayedBus, 2);
    // The gang buttons come back up, even though the gang arrays themselves match the saved ones.
    EXPECT_FALSE(form_->InStrips[0].GangButton()->Down());
    EXPECT_FALSE(form_->MasterPanel()->GangButton()->Down());
    EXPECT_FALSE(form_->OutStrips[0].GangButton()->Down());
    std::vector<BYTE> gangs(8);
    form_->InStrips[0].GetGangs(gangs.data(), 8);
    EXPECT_EQ(gangs, inputGangs);
    form_->MasterPanel()->GetGangStates(gangs.data(), 8);
    EXPECT_EQ(gangs, outputGangs);
    form_->OutStrips[0].GetGangs(gangs.data(), 8);
    EXPECT_EQ(gangs, playbackGangs);
    // The strips read the card again.
    const Settings reads = Reads();
    EXPECT_NE(std::find(reads.begin(), reads.end(), Setting{CMD_GET_MONITOR_GAIN, 3, 0, 2, 0}),
              reads.end());
    EXPECT_EQ(form_->SessionName, path);
    // The caption takes the file name without its folder or extension.
    EXPECT_EQ(form_->Caption(), CardName() + " Console - Mix");
}

INSTANTIATE_TEST_SUITE_P(Cards, SessionRoundTrip, ::testing::Values("default", "virtual-outputs", "zavo24-30"));

TEST_F(SessionLoad, TheLoadDialogAndAMissingFile)
{
    ASSERT_TRUE(Open());
    // Load appends the extension, so the error names Missing.kvs although Missing was chosen.
    Load(Path("Missing"));
    const auto dialogs = desktop().FileDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_FALSE(dialogs[0].request.save);
    // The load dialog has no overwrite prompt, and its buffer holds 260 characters.
    EXPECT_EQ(dialogs[0].request.flags, OFN_EXPLORER | OFN_PATHMUSTEXIST);
    EXPECT_EQ(dialogs[0].request.initialDir, Folder());
    EXPECT_EQ(dialogs[0].request.filterIndex, 1u);
    EXPECT_EQ(dialogs[0].request.bufferSize, 260u);
    // Unlike a save, a load does not make the sessions folder, even though the dialog opens in it.
    EXPECT_FALSE(Exists(Folder())) << "the folder is not made for a load";
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Unable to open " + Path("Missing.kvs")}));
    EXPECT_EQ(desktop().Boxes()[0].caption, "Korvane3 Error");

    // A cancelled dialog shows no box, so the count stays at the one box from the missing file.
    Load(win32_testing::kCancelled);
    EXPECT_EQ(desktop().Boxes().size(), 1u);
}

// A session of the card set with seed 1, edited, loaded onto the card set
// with seed 2.
struct EditCase {
    const char* name;
    std::function<std::string(const std::string&)> edit;
    const char* box;  // nullptr: loaded without a word
    // Runs after the load to check what was applied.
    std::function<void()> check;
};

TEST_F(SessionLoad, EditedFiles)
{
    ASSERT_TRUE(Open());
    const std::string base = Saved(1);
    Key(VK_F1 + 2);
    const auto delay = [this](DWORD speaker, DWORD expected) {
        return [=, this] { EXPECT_EQ(SpeakerDelay(speaker), expected); };
    };
    const auto rateLock = [this](bool on) {
        return [=, this] { EXPECT_EQ((Hooks().Mixer().userFlags & DRIVER_FLAG_RATE_LOCK) != 0, on); };
    };
    const auto pair = [this](int bus) { return [=, this] { EXPECT_EQ(form_->DisplayedBus, bus); }; };
    // Nothing reaching the card shows the file was refused before any value was applied.
    const auto nothingSent = [this] { EXPECT_TRUE(Sent().empty()); };
    const auto nothing = [] {};
    const char* wrongCard = "Sorry; this session file isn't for this type of hardware.";
    const std::string waveLines = "Wave config";
    const EditCase cases[] = {
        {"spaces around '=' make another key",
         [](const std::string& t) { return Replaced(t, "Card type=0x80", "Card type = 0x80"); }, BadFormatText,
         nothingSent},
        {"a=b=5 is a key of its own",
         [](const std::string& t) { return Replaced(t, "Card type=", "a=b=5\r\nCard type="); }, nullptr, nothing},
        {"a last line without its line end loses a character",
         [](const std::string& t) {
             // The file is cut just before the speaker delay 07 line and ends with that key and 25
             // but no line end. The reader drops the last character, so speaker 7 gets 2 instead
             // of the saved 8.
             return t.substr(0, t.find("Speaker delay 07=")) + "Speaker delay 07=25";
         },
         nullptr, delay(7, 2)},
        {"a line over 510 characters",
         [](const std::string& t) { return Replaced(t, "Card type=", ";" + std::string(600, 'c') + "\r\nCard type="); },
         nullptr, delay(7, 8)},
        {"of two lines with one key the first after the last hit wins",
         [](const std::string& t) { return Replaced(t, "Speaker delay 03=", "Speaker delay 03=9\r\nSpeaker delay 03="); },
         nullptr, delay(3, 9)},
        {"the card type's low 16 bits", [](const std::string& t) { return Replaced(t, "=0x80\r\n", "=0x10080\r\n"); },
         nullptr, delay(0, 1)},
        {"another card type", [](const std::string& t) { return Replaced(t, "=0x80\r\n", "=0x30\r\n"); }, wrongCard,
         nothingSent},
        {"the rate lock on at 16", [](const std::string& t) { return t; }, nullptr, rateLock(true)},
        {"the rate lock off at 0",
         [](const std::string& t) { return Replaced(t, "Sample rate locked=16", "Sample rate locked=0"); }, nullptr,
         rateLock(false)},
        {"a current output bus of 0 keeps the pair",
         [](const std::string& t) { return Replaced(t, "Current output bus=1", "Current output bus=0"); }, nullptr,
         pair(4)},
        {"an odd current output bus keeps the pair",
         [](const std::string& t) { return Replaced(t, "Current output bus=1", "Current output bus=4"); }, nullptr,
         pair(4)},
        {"the pair saved is shown", [](const std::string& t) { return Replaced(t, "Current output bus=1", "Current output bus=7"); },
         nullptr, pair(6)},
        {"the lowest current output bus",
         [](const std::string& t) { return Replaced(t, "Current output bus=1", "Current output bus=-2147483648"); },
         nullptr, pair(4)},
        {"LF line ends", [](const std::string& t) { return ReplacedAll(t, "\r\n", "\n"); }, nullptr, delay(7, 8)},
        {"a CR inside a line is text",
         [](const std::string& t) { return Replaced(t, "Speaker delay 03=", "x\rSpeaker delay 03=9\r\nSpeaker delay 03="); },
         nullptr, delay(3, 4)},
        {"without wave lines while they are asked for",
         [&](const std::string& t) { return Without(t, waveLines); }, BadFormatText, delay(0, 2)},
        {"huge gains wrap around at 32 bits",
         [](const std::string& t) {
             // File gains are multiplied by 256 and wrap at 32 bits. 2147483647 times 256 leaves
             // 0xFFFFFF00, which is -256, and -8388609 times 256 leaves 0x7FFFFF00.
             return Replaced(Replaced(t, "Monitor 01 -> 01/02 gain=-1", "Monitor 01 -> 01/02 gain=2147483647"),
                             "Output bus 01 gain=-1", "Output bus 01 gain=-8388609");
         },
         nullptr,
         [this] {
             EXPECT_EQ(Hooks().Mixer().Monitor(0, 0).gain, -256);
             EXPECT_EQ(Hooks().Mixer().busOut[0].gain, 0x7FFFFF00);
         }},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the seed 2 card with pair 4 shown, so a value or pair applied from
        // the seed 1 session can be told apart from what was there.
        SetCard(2);
        form_->SelectBus(4, false);
        ClearLog();
        const std::size_t boxes = desktop().Boxes().size();
        ReadText(c.edit(base));
        const auto texts = BoxTexts();
        // A refused file adds exactly one box, and an accepted one adds none.
        ASSERT_EQ(texts.size(), boxes + (c.box != nullptr ? 1 : 0));
        if (c.box != nullptr) {
            EXPECT_EQ(texts.back(), c.box);
        }
        c.check();
        // The session name is set only when the load finished without a box.
        EXPECT_EQ(form_->SessionName, c.box != nullptr ? "" : Path("load.kvs"));
        form_->SessionName.clear();
    }
}

TEST_F(SessionLoad, WithoutTheWaveOptionAFileWithoutWaveLinesLoadsWhole)
{
    ASSERT_TRUE(Open());
    // The wave lines are stripped from a seed 1 session that is loaded over seed 2, which shows
    // whether the lines after them are still read.
    const std::string text = Without(Saved(1), "Wave config");
    SetCard(2);
    // With the option off, the wave lines are not expected, so their absence is no format error.
    form_->LoadSessionWaveConfig = 0;
    ClearLog();
    ReadText(text);
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(SpeakerDelay(7), 8u) << "the speaker delays after them too";
    // With the option off, the card's wave configuration is not even read.
    EXPECT_EQ(Requests(IOCTL_GET_WAVE_CONFIG), 0u);
}

TEST_F(SessionLoad, DamagedFilesAreRefusedWithNothingApplied)
{
    ASSERT_TRUE(Open());
    const std::string base = Saved(1);
    std::mt19937 random(21);
    std::string garbage(4000, '\0');
    // The generator's fixed seed makes the garbage identical on every run.
    for (char& c : garbage) c = static_cast<char>(random());
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"binary garbage", garbage},
        {"CR-only line ends", ReplacedAll(base, "\r\n", "\r")},
        {"a last line ending in '='", base.substr(0, base.find("Current output bus=") + 19)},
        {"no card type", Without(base, "Card type")},
    };
    // The card is set once, because every case must leave it exactly as it was.
    SetCard(2);
    const CardState before = State();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearLog();
        const std::size_t boxes = desktop().Boxes().size();
        ReadText(c.text);
        const auto texts = BoxTexts();
        ASSERT_EQ(texts.size(), boxes + 1);
        EXPECT_EQ(texts.back(), BadFormatText);
        EXPECT_EQ(desktop().Boxes().back().caption, "Korvane3 Error");
        EXPECT_TRUE(Sent().empty());
        // Unlike a bad wave count, these files are refused before any value reaches the card.
        EXPECT_EQ(State(), before);
        EXPECT_EQ(form_->SessionName, "");
    }
}

TEST_F(SessionLoad, WaveCountsBeyondTheRecordStopTheLoadThere)
{
    ASSERT_TRUE(Open());
    const std::string base = Saved(1);
    const MixerState saved = Hooks().Mixer();
    // Each of these counts is refused, including 65536, so the count is not reduced to its low 16
    // bits the way the card type is.
    for (const char* count : {"17", "-1", "70000", "65536"}) {
        SCOPED_TRACE(count);
        SetCard(2);
        form_->SelectBus(4, false);
        ClearLog();
        const std::size_t boxes = desktop().Boxes().size();
        ReadText(Replaced(base, "Wave config num in devs=8", std::string("Wave config num in devs=") + count));
        ASSERT_EQ(desktop().Boxes().size(), boxes + 1);
        EXPECT_EQ(BoxTexts().back(), BadFormatText);
        // What came before the count stays applied, nothing after it is.
        EXPECT_EQ(MixerDiff(Hooks().Mixer(), saved), "");
        // Nothing after the count runs: no wave configuration is sent, speaker 0 keeps seed 2's
        // delay of 2, and the pair chosen before the load stays shown.
        EXPECT_EQ(Requests(IOCTL_SET_WAVE_CONFIG), 0u);
        EXPECT_EQ(SpeakerDelay(0), 2u);
        EXPECT_EQ(form_->DisplayedBus, 4) << "the window is not refreshed";
        EXPECT_EQ(form_->SessionName, "");
    }
}

TEST_F(SessionLoad, TheClockPanelIsReadBeforeThePairIsShown)
{
    ASSERT_TRUE(Open());
    // The ADAT layout gives 16 busses and the S/PDIF RCA layout gives 10, so pair 15/16 exists
    // only while the session's layout is in place.
    Click(*form_->AdatOpticalButton);
    Key(VK_F1 + 7);  // pair 15/16, in the ADAT layout only
    ASSERT_EQ(form_->DisplayedBus, 14);
    const std::string path = Path("Adat.kvs");
    form_->WriteSession(path);
    Click(*form_->SpdifRcaButton);
    ASSERT_EQ(form_->BusCount, 10);
    ASSERT_NE(form_->DisplayedBus, 14);

    // The load must apply the saved ADAT layout before it shows bus 14, which the current 10-bus
    // layout has no room for.
    form_->ReadSession(path);
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(form_->DigitalLayoutMode, DIGITAL_MODE_ADAT);
    EXPECT_TRUE(form_->AdatOpticalButton->Down());
    EXPECT_EQ(form_->BusCount, 16);
    EXPECT_EQ(form_->DisplayedBus, 14);
    // The first input strip's fader routes to bus 14 and the master panel's second fader to bus
    // 15, so the strips follow the restored pair.
    EXPECT_EQ(form_->InStrips[0].Fader()->OutputBus(), 14);
    EXPECT_EQ(form_->MasterPanel()->Fader(1)->Bus(), 15);
}

// The card's wave devices set to `config` and to differ from the session or not.
struct WaveCase {
    const char* name;
    std::function<void()> setup;
    // Yes or No answers queued for the boxes the load opens.
    std::initializer_list<int> answers;
    std::vector<std::string> boxes;
    bool sent;
    bool inEffect;  // the session's configuration runs on the card afterwards
};

TEST_F(SessionLoad, AWaveConfigurationThatDiffers)
{
    ASSERT_TRUE(Open());
    const std::string text = Saved(1);
    // This is the configuration stored when the seed 1 session was saved, and it is the one the
    // session file carries.
    const machine::sim::WaveConfigRecord sessionConfig = Hooks().Settings().storedWaveConfig;
    machine::sim::WaveConfigRecord other{};
    other.outputCount = 2;
    other.outputs[0] = other.outputs[1] = {0, 4};
    const std::string question =
        "This session contains a wave device configuration different\nfrom the one currently in use.\n\n"
        "It may take several minutes to change the configuration.\nWould you like to switch to the new configuration?";
    const std::string inUse = CardName() +
                              " is either in use or turned off; the wave device\nconfiguration for this session "
                              "cannot be applied right now.";
    // Stores a two-output configuration so that the card's configuration differs from the
    // session's.
    const auto differ = [this, other] { Hooks().SetStoredWaveConfigRaw(other); };
    // The session's configuration stored and running.
    const auto runs = [&](const machine::sim::CardSettings& settings) {
        return settings.storedWaveConfig == sessionConfig && settings.effectiveWaveConfig == sessionConfig &&
               settings.waveConfigInEffect;
    };
    const WaveCase cases[] = {
        {"the same and in effect: nothing asked", [] {}, {}, {}, false, true},
        {"answered Yes: sent and restarted", differ, {IDYES}, {question}, true, true},
        {"answered No: nothing sent", differ, {IDNO}, {question}, false, false},
        {"the same, not in effect: asked",
         [&] {
             // Storing the session's own configuration without a restart leaves it stored but not
             // in effect, and that still brings the question.
             const WaveConfigRecord record = ToRecord(sessionConfig);
             card_->SetWaveConfig(&record);
         },
         {IDYES},
         {question},
         true,
         true},
        {"a refused restart", [&] { differ(); Hooks().RefuseRestart(true); }, {IDYES},
         {question, "Fail1"}, true, false},
        {"still pending after the restart",
         [&] { differ(); Hooks().RestartLeavesConfigPending(true); }, {IDYES}, {question, "Fail2"},
         true, false},
        {"the card in use", [&] { differ(); Hooks().HoldPipes(0, 4, 2); }, {}, {inUse}, false, false},
        {"the Windows 9x family", [&] { differ(); PlatformVersion.dwPlatformId = VER_PLATFORM_WIN32_WINDOWS; },
         {}, {}, false, false},
    };
    for (const WaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases run in order, and each one relies on starting from the session's configuration
        // in effect, which the end of the loop body restores.
        c.setup();
        // Speaker 7 is set to 0, so a delay of 8 afterwards proves the load went on past the wave
        // step.
        card_->SetSpeakerDelay(7, 0);
        ClearLog();
        const std::size_t boxes = desktop().Boxes().size();
        std::vector<std::string> captions;
        // The caption is recorded each time a box opens, to check what the window shows behind
        // that box.
        desktop().SetWhileOpen([&] { captions.push_back(form_->Caption()); });
        desktop().QueueAnswers(c.answers);
        ReadText(text);
        // Cleared so that later boxes outside the load do not record captions.
        desktop().SetWhileOpen({});
        const auto all = desktop().Boxes();
        std::vector<std::string> shown;
        for (std::size_t b = boxes; b < all.size(); ++b) shown.push_back(all[b].text);
        EXPECT_EQ(shown, c.boxes);
        if (!shown.empty()) {
            // The question has its own caption and Yes/No buttons; failures and the in-use notice
            // come as OK boxes under the program's name.
            EXPECT_EQ(all.back().caption, shown.back() == question ? "New wave device configuration" : "Korvane3");
            EXPECT_EQ(all[boxes].type, shown.front() == question ? MB_YESNO : MB_OK);
        }
        // A refused restart is told under "Restarting driver..."; every other
        // box under the window's caption (after a restart, its new one).
        ASSERT_EQ(captions.size(), shown.size());
        for (std::size_t b = 0; b < shown.size(); ++b)
            EXPECT_EQ(captions[b], shown[b] == "Fail1" ? "Restarting driver..." : CardName() + " Console");
        // Only a Yes answer sends the configuration, and only once; the in-use and Windows 9x
        // cases send nothing.
        EXPECT_EQ(Requests(IOCTL_SET_WAVE_CONFIG), c.sent ? 1u : 0u);
        EXPECT_EQ(runs(Hooks().Settings()), c.inEffect);
        EXPECT_EQ(SpeakerDelay(7), 8u) << "the load goes on after it";
        EXPECT_EQ(form_->Caption(), CardName() + " Console - load");
        // The card handle stays usable after every case, whether or not the restart was refused.
        EXPECT_TRUE(card_->IsValid());

        // Back to the session's configuration in effect.
        Hooks().RefuseRestart(false);
        Hooks().RestartLeavesConfigPending(false);
        Hooks().ReleaseHeldPipes();
        PlatformVersion.dwPlatformId = VER_PLATFORM_WIN32_NT;
        // If the case left the session's configuration not running, it is stored again and the
        // card restarted to put it in effect.
        if (!runs(Hooks().Settings())) {
            const WaveConfigRecord record = ToRecord(sessionConfig);
            card_->SetWaveConfig(&record);
            ASSERT_TRUE(RestartCard(*form_, *card_, "", ""));
        }
        // Clearing the name and refreshing the caption makes the next case's caption checks start
        // from the bare window caption.
        form_->SessionName.clear();
        form_->UpdateCaption();
    }
}

class SessionRecentLink : public SessionLoad {
protected:
    SessionRecentLink()
    {
        char value[1024];
        // GetEnvironmentVariableA returns 0 when the variable is unset and the needed size when
        // the buffer is too small, so previous_ is set only from a value that fit.
        const DWORD n = GetEnvironmentVariableA("USERPROFILE", value, sizeof value);
        if (n > 0 && n < sizeof value) previous_ = value;
    }
    // The profile variable is put back as it was, or removed when no value was kept.
    ~SessionRecentLink() override { SetEnvironmentVariableA("USERPROFILE", previous_ ? previous_->c_str() : nullptr); }
    // A profile folder at `path` with the link of `name` in its Recent folder.
    std::string Profile(const std::string& path, const std::string& name)
    {
        // Makes the Recent folder and a .lnk file of the given name inside it, and returns the
        // link's path.
        std::filesystem::create_directories(path + "/Recent");
        WriteFile(path + "/Recent/" + name + ".lnk", "link");
        return path + "/Recent/" + name + ".lnk";
    }
    std::optional<std::string> previous_;
};

TEST_F(SessionRecentLink, TheLinkOfTheChosenNameIsDeleted)
{
    ASSERT_TRUE(Open());
    form_->WriteSession(Path("Mix.kvs"));
    // The dialog's name before the extension rule.
    const std::string link = Profile(Path("profile"), "Mix");
    // Both Mix.lnk and Mix.kvs.lnk exist, so the test can tell which name the load uses.
    const std::string extended = Profile(Path("profile"), "Mix.kvs");
    SetEnvironmentVariableA("USERPROFILE", Path("profile").c_str());
    // Choosing Mix removes only Mix.lnk, the name typed before .kvs was appended; choosing Mix.kvs
    // afterwards removes Mix.kvs.lnk.
    Load(Path("Mix"));
    EXPECT_FALSE(Exists(link));
    EXPECT_TRUE(Exists(extended));
    Load(Path("Mix.kvs"));
    EXPECT_FALSE(Exists(extended));
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(SessionRecentLink, NothingIsDeletedWithoutAProfileThatFits)
{
    ASSERT_TRUE(Open());
    form_->WriteSession(Path("Mix.kvs"));
    // A profile path of 300 characters, and links where an unset or unread
    // profile would point: at the working folder and at the root.
    std::string longProfile = Path(std::string(150, 'p'));
    // The path of 150 p's is extended with a slash and q's to exactly 300 characters.
    longProfile += "/" + std::string(300 - longProfile.size() - 1, 'q');
    const std::string longLink = Profile(longProfile, "Mix");
    const auto cwd = std::filesystem::current_path();
    // With the working folder set to the machine directory, a relative Recent folder would resolve
    // to the one made below.
    std::filesystem::current_path(machine_.Directory());
    const std::string relative = Profile(Path(""), "Mix");
    const struct {
        const char* name;
        std::function<void()> setup;
    } cases[] = {
        {"unset", [] { SetEnvironmentVariableA("USERPROFILE", nullptr); }},
        {"too long", [&] { SetEnvironmentVariableA("USERPROFILE", longProfile.c_str()); }},
        {"the Windows 9x family",
         [&] {
             SetEnvironmentVariableA("USERPROFILE", Path("").c_str());
             PlatformVersion.dwPlatformId = VER_PLATFORM_WIN32_WINDOWS;
         }},
    };
    for (const auto& c : cases) {
        c.setup();
        Load(Path("Mix"));
        EXPECT_TRUE(Exists(longLink)) << c.name;
        EXPECT_TRUE(Exists(relative)) << c.name;
        // In every case the load itself still succeeds and sets the extended name.
        EXPECT_EQ(form_->SessionName, Path("Mix.kvs")) << c.name;
    }
    // The working folder is put back for the tests that follow.
    std::filesystem::current_path(cwd);
    EXPECT_TRUE(BoxTexts().empty());
}

}  // namespace
