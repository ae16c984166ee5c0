// The window laid out for the card: which strips it builds and where, the
// group frames and labels under them, the buttons and the window's width,
// the narrow and the wide layout, and the digital-mode re-layout.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>

#include "mixer/fader.h"
#include "strips/card_features.h"
#include "strips/master_panel.h"
#include "strips/mode_panel.h"
#include "testing/console_window_fixture.h"

namespace {

// Left edge and width of a group frame. Cases compare frames by value, and the stream operator
// below lets gtest print both sides when a frame differs.
struct Frame {
    int left, width;
    bool operator==(const Frame&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Frame& f) { return out << "{" << f.left << ", " << f.width << "}"; }

// A null bevel gives nullopt, so a group the window did not build matches a case whose frame is
// nullopt. Every frame that is present is also checked to sit at top 533 with height 18, so only
// its horizontal extent is returned.
std::optional<Frame> FrameOf(const TBevel* bevel)
{
    if (bevel == nullptr) return std::nullopt;
    EXPECT_EQ(bevel->Top(), 533);
    EXPECT_EQ(bevel->Height(), 18);
    return Frame{bevel->Left(), bevel->Width()};
}

// A strip's x, from its channel label 5 pixels in.
int StripX(const CStrip& strip) { return strip.ChannelLabel()->Left() - 5; }

using Change = std::function<void(machine::CardConfig&)>;

// One row per card variant. `change` is applied to the named preset before the window is built.
// `settingsLeft` is where the settings and load buttons sit; the save button is expected 35 pixels
// to their right.
struct LayoutCase {
    const char* name;
    const char* preset;
    Change change;
    std::vector<std::pair<int, int>> inputs;  // {input, x} of every input strip built
    std::vector<int> playback;                // x of every playback strip
    std::optional<Frame> analog, digital;
    Frame playbackFrame;
    const char* playbackLabel;
    int settingsLeft;
    int clientWidth;  // 0: the wide window
};

// Inputs `first` .. `last` 40 pixels apart from x, with 2 more at `digital`.
std::vector<std::pair<int, int>> Strips(int first, int last, int x, int digital)
{
    // x carries forward, so the 2-pixel gap stays for every later strip. For example, Strips(0,
    // 15, 0, 8) puts input 7 at 280, input 8 at 322 and input 15 at 602. When `digital` lies
    // beyond `last`, as in Strips(0, 7, 0, 8), no gap is added.
    std::vector<std::pair<int, int>> strips;
    for (int i = first; i <= last; ++i, x += 40) {
        if (i == digital) x += 2;
        strips.emplace_back(i, x);
    }
    return strips;
}

// Playback strip x positions, `count` of them, 40 pixels apart. For example, Columns(2, 648) gives
// 648 and 688.
std::vector<int> Columns(int count, int x)
{
    std::vector<int> columns;
    for (int j = 0; j < count; ++j) columns.push_back(x + 40 * j);
    return columns;
}

// Leaves the preset as it is.
void NoChange(machine::CardConfig&) {}

// Takes the card by value and returns the changed copy. Three inputs and five output pipes leave
// the last input and the last pipe without a partner, which AStripWithoutItsPartnerIsNotGanged
// relies on.
machine::CardConfig OddCounts(machine::CardConfig card)
{
    card.inputBusses = card.inputPipes = 3;
    card.outputPipes = 5;
    card.analogOutputPipes = 4;
    return card;
}

// Every case in the ADAT layout, the window's own: no digital strip hidden.
const LayoutCase LayoutCases[] = {
    {"the default card", "default", NoChange, Strips(0, 15, 0, 8), Columns(2, 648), Frame{0, 320}, Frame{322, 320},
     {648, 80}, "Playback", 653, 858},
    {"input 0 absent", "default",
     [](machine::CardConfig& c) { c.inputFlags[0] |= 0x40000000; }, Strips(1, 15, 0, 8), Columns(2, 608),
     std::nullopt, Frame{2, 320}, {8, 80}, "Playback", 613, 818},
    {"odd inputs and pipes", "virtual-outputs", [](machine::CardConfig& c) { c = OddCounts(c); },
     Strips(0, 2, 0, 2), Columns(5, 128), Frame{0, 80}, Frame{82, 40}, {128, 200}, "Virtual out", 253, 458},
    {"one output bus", "default",
     [](machine::CardConfig& c) {
         // With a single output bus the expected layout is the same as the default card's, so the
         // strips and frames do not depend on the bus count.
         c.outputBusses = 1;
         c.analogOutputBusses = 1;
     },
     Strips(0, 15, 0, 8), Columns(2, 648), Frame{0, 320}, Frame{322, 320}, {648, 80}, "Playback", 653, 858},
    {"no digital inputs", "default",
     [](machine::CardConfig& c) { c.inputBusses = c.inputPipes = 8; }, Strips(0, 7, 0, 8), Columns(2, 326),
     Frame{0, 320}, std::nullopt, {326, 80}, "Playback", 331, 536},
    {"virtual outputs, wide", "virtual-outputs", NoChange, Strips(0, 3, 0, 2), Columns(16, 168), Frame{0, 80},
     Frame{82, 80}, {168, 640}, "Virtual out", 733, 0},
    {"32 inputs and 64 pipes", "virtual-outputs", [](machine::CardConfig& c) { c = ManyChannelsCard(c); },
     Strips(0, 15, 0, 8), Columns(16, 648), Frame{0, 320}, Frame{322, 320}, {648, 640}, "Virtual out", 1213, 0},
};

// GetParam is usable in the constructor, so the case's change shapes the card before the fixture
// builds it. The mixer is then put in ADAT mode before Open, so every case checks the ADAT layout.
class ConsoleLayout : public ConsoleWindowTest, public ::testing::WithParamInterface<LayoutCase> {
protected:
    ConsoleLayout()
        : ConsoleWindowTest(CardWith([](machine::CardConfig& c) { GetParam().change(c); }, GetParam().preset))
    {
        // Read, change and write back the whole mixer state, so every field but the digital mode
        // keeps its simulated value.
        machine::sim::MixerState mixer = Hooks().Mixer();
        mixer.digitalMode = DIGITAL_MODE_ADAT;
        Hooks().SetMixerRaw(mixer);
    }
};

TEST_P(ConsoleLayout, BuildsTheStripsAndFramesOfTheCard)
{
    const LayoutCase& c = GetParam();
    ASSERT_TRUE(Open());
    std::vector<std::pair<int, int>> inputs;
    // All 16 input slots are scanned. A slot without a strip must also have no fader.
    for (int i = 0; i < 16; ++i) {
        if (form_->HasInputStrip(i))
            inputs.emplace_back(i, StripX(form_->InStrips[i]));
        else
            EXPECT_EQ(form_->InStrips[i].Fader(), nullptr) << "input " << i;
    }
    // Compared as one vector, so the set of inputs built, their order and their x positions must
    // all match.
    EXPECT_EQ(inputs, c.inputs);
    // ASSERT rather than EXPECT, because the loop below indexes OutStrips by the case's count.
    ASSERT_EQ(form_->PlaybackStrips(), static_cast<int>(c.playback.size()));
    for (std::size_t j = 0; j < c.playback.size(); ++j)
        EXPECT_EQ(StripX(form_->OutStrips[j]), c.playback[j]) << "playback strip " << j;

    // Each group label is visible exactly when its frame exists.
    EXPECT_EQ(FrameOf(form_->AnalogInBevel), c.analog);
    EXPECT_EQ(form_->AnalogInLabel->Visible(), c.analog.has_value());
    EXPECT_EQ(FrameOf(form_->DigitalInBevel), c.digital);
    EXPECT_EQ(form_->DigitalInLabel->Visible(), c.digital.has_value());
    EXPECT_EQ(FrameOf(form_->PlaybackBevel), c.playbackFrame);
    EXPECT_EQ(form_->PipeOutLabel->Caption(), c.playbackLabel);
    // The labels are centred on their frames.
    EXPECT_EQ(form_->PipeOutLabel->Left(), c.playbackFrame.left + (c.playbackFrame.width - 70) / 2);
    if (c.analog) {
        // The analog frame starts at 0 in every case that has one, so its label is only offset by
        // half the spare width. For a 320-wide frame that is (320 - 70) >> 1 = 125.
        EXPECT_EQ(form_->AnalogInLabel->Left(), (c.analog->width - 70) >> 1);
    }
    if (c.digital) {
        // For the default card this is 322 + ((320 - 70) >> 1) = 447.
        EXPECT_EQ(form_->DigitalInLabel->Left(), c.digital->left + ((c.digital->width - 70) >> 1));
    }

    EXPECT_EQ(form_->SettingsButton->Left(), c.settingsLeft);
    EXPECT_EQ(form_->LoadButton->Left(), c.settingsLeft);
    EXPECT_EQ(form_->SaveButton->Left(), c.settingsLeft + 35);
    // The master and mode panels both sit 46 pixels right of the last playback strip. For the
    // default card that is 688 + 46 = 734. Every case has at least two playback strips, so back()
    // has an element.
    const int panels = c.playback.back() + 46;
    EXPECT_EQ(form_->MasterPanel()->Bevel()->Left(), panels);
    EXPECT_EQ(form_->ModePanelBevel->Left(), panels);
    // The wide layout is flagged exactly in the cases marked with client width 0.
    EXPECT_EQ(form_->WideLayout, c.clientWidth == 0 ? 1 : 0);
    if (c.clientWidth != 0) {
        // A narrow window has a fixed client width, a single border and a left edge of 20.
        EXPECT_EQ(form_->ClientWidth(), c.clientWidth);
        EXPECT_EQ(form_->BorderStyle(), TFormBorderStyle::bsSingle);
        EXPECT_EQ(form_->Left(), 20);
    } else {
        // The wide window is 1024 * 4 / 5 = 819 pixels wide in integer arithmetic, with a fixed
        // height, a sizeable border and scrolling.
        EXPECT_EQ(form_->Width(), 1024 * 4 / 5);
        EXPECT_EQ(form_->Height(), 596);
        EXPECT_EQ(form_->BorderStyle(), TFormBorderStyle::bsSizeable);
        EXPECT_TRUE(form_->AutoScroll());
    }
    EXPECT_EQ(form_->Top(), 20);
    // The bus count is the card's output busses, capped at 16.
    EXPECT_EQ(form_->BusCount, std::min<int>(Caps().OutputBusses, 16));
}

INSTANTIATE_TEST_SUITE_P(Cards, ConsoleLayout, ::testing::ValuesIn(LayoutCases),
                         [](const ::testing::TestParamInfo<LayoutCase>& param) {
                             // Turns each case name into a valid test name by replacing every
                             // non-alphanumeric character with '_'; "input 0 absent" becomes
                             // "input_0_absent". The cast to unsigned char keeps isalnum defined
                             // for negative chars.
                             std::string name = param.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

// The virtual-outputs preset with the odd counts: three inputs and five output pipes.
class OddCountsWindow : public ConsoleWindowTest {
protected:
    OddCountsWindow() : ConsoleWindowTest({OddCounts(machine::MakePreset("virtual-outputs"))}) {}
};

// Inputs 0 and 1 partner each other while input 2 has none. Outputs 2 and 3 are partners while
// output 4 has none.
TEST_F(OddCountsWindow, AStripWithoutItsPartnerIsNotGanged)
{
    ASSERT_TRUE(Open());
    EXPECT_EQ(form_->InStrips[0].Fader()->Partner(), form_->InStrips[1].Fader());
    EXPECT_EQ(form_->InStrips[1].Fader()->Partner(), form_->InStrips[0].Fader());
    EXPECT_EQ(form_->InStrips[2].Fader()->Partner(), nullptr);
    EXPECT_EQ(form_->OutStrips[3].Fader()->Partner(), form_->OutStrips[2].Fader());
    EXPECT_EQ(form_->OutStrips[4].Fader()->Partner(), nullptr);

    // A drag on the strip alone writes its own gain only.
    TMonitorFader& fader = *form_->InStrips[2].Fader();
    // Press near the bottom of the lone fader, drag to its middle and release: an upward drag that
    // must change its gain.
    gui_testing::PressOn(fader, fader.Width() / 2, fader.Height() - 10);
    gui_testing::MoveOn(fader, fader.Width() / 2, fader.Height() / 2);
    gui_testing::ReleaseOn(fader, fader.Width() / 2, fader.Height() / 2);
    const Settings sent = Sent();
    ASSERT_FALSE(sent.empty());
    // Every setting sent for the drag must name channel 2, so nothing reaches a neighbouring
    // strip.
    for (const Setting& s : sent) EXPECT_EQ(s.channel, 2) << s;
}


// The default card in its ADAT layout, switched by its mode buttons.
class DigitalModeLayout : public ConsoleWindowTest {
protected:
    // The card is put in ADAT mode before any test opens the window, so each test starts from the
    // full layout.
    explicit DigitalModeLayout(std::vector<machine::CardConfig> cards = DefaultCard())
        : ConsoleWindowTest(std::move(cards))
    {
        SetCardMode(DIGITAL_MODE_ADAT);
    }
    // Read, change and write back the whole mixer state, so only the digital mode changes.
    void SetCardMode(int mode)
    {
        machine::sim::MixerState mixer = Hooks().Mixer();
        mixer.digitalMode = static_cast<std::uint32_t>(mode);
        Hooks().SetMixerRaw(mixer);
    }
    // Every input strip whose fader shows.
    std::vector<int> ShownInputs() const
    {
        // Indices of input strips that exist and whose fader is visible; strips hidden by a mode
        // switch are left out.
        std::vector<int> shown;
        for (int i = 0; i < 16; ++i)
            if (form_->HasInputStrip(i) && form_->InStrips[i].Fader()->Visible()) shown.push_back(i);
        return shown;
    }
    std::vector<int> ShownPairButtons() const
    {
        // Indices of the bus-pair buttons that exist and are visible.
        std::vector<int> shown;
        for (int k = 0; k < BUS_SELECT_PAIRS; ++k)
            if (form_->BusSelectPanel()->Button(k) != nullptr && form_->BusSelectPanel()->Button(k)->Visible())
                shown.push_back(k);
        return shown;
    }
};

TEST_F(DigitalModeLayout, LeavingAdatTakesTheSixDigitalStripsAndPairsAwayOnTheLeft)
{
    ASSERT_TRUE(Open());
    // The right edge is kept, because leaving ADAT must shrink the window from the left.
    const int right = form_->Left() + form_->Width();
    const int width = form_->Width();
    const int masterLeft = form_->MasterPanel()->Bevel()->Left();
    Key(VK_F1 + 6);  // the pair 12/13, which S/PDIF does not have
    // F1 + k selects pair k, whose first bus is 2k, so F7 shows bus 12.
    ASSERT_EQ(form_->DisplayedBus, 12);

    Click(*form_->SpdifRcaButton);
    // The RCA button writes digital mode 0 to the card.
    EXPECT_EQ(Hooks().Mixer().digitalMode, 0u);
    EXPECT_EQ(form_->DigitalLayoutMode, DIGITAL_MODE_SPDIF_RCA);
    // The eight analog inputs stay, plus two digital ones. The six strips dropped, 6 × 40 = 240
    // pixels, make the window narrower.
    EXPECT_EQ(ShownInputs(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_FALSE(form_->InStrips[10].Meter()->Image()->Visible());
    EXPECT_EQ(form_->DigitalInBevel->Width(), 80);
    EXPECT_EQ(form_->DigitalInLabel->Left(), 322 + 5);
    EXPECT_EQ(form_->Width(), width - 240);
    EXPECT_EQ(form_->Left() + form_->Width(), right);
    // The left edge moves 240 pixels right, from 20 to 260.
    EXPECT_EQ(form_->Left(), 260);
    EXPECT_EQ(form_->MasterPanel()->Bevel()->Left(), masterLeft - 240);
    // The playback strips shift left by the same 240 pixels, 648 to 408. The settings button
    // follows at 408 + 5, and the mode panel at the second strip's 448 + 46 = 494.
    EXPECT_EQ(StripX(form_->OutStrips[0]), 408);
    EXPECT_EQ(form_->PlaybackBevel->Left(), 408);
    EXPECT_EQ(form_->SettingsButton->Left(), 413);
    EXPECT_EQ(form_->ModePanelBevel->Left(), 494);
    EXPECT_TRUE(form_->Visible());
    // The pair shown lies within the busses left: the one after the analog inputs.
    EXPECT_EQ(form_->BusCount, 10);
    EXPECT_EQ(form_->DisplayedBus, 8);
    // Five pair buttons stay for the ten busses left.
    EXPECT_EQ(ShownPairButtons(), (std::vector<int>{0, 1, 2, 3, 4}));

    // The F-keys beyond the busses left do nothing.
    ClearLog();
    // F6, F7 and F12 name pairs beyond bus 9. They leave the displayed bus at 8 and must not read
    // from the card.
    for (WORD key : {VK_F1 + 5, VK_F1 + 6, VK_F12}) {
        Key(key);
        EXPECT_EQ(form_->DisplayedBus, 8);
    }
    EXPECT_TRUE(Reads().empty());
    Key(VK_F1);
    EXPECT_EQ(form_->DisplayedBus, 0);

    // Back in ADAT, the width, the left edge of 20, all 16 inputs, 16 busses and 8 pair buttons
    // come back.
    Click(*form_->AdatOpticalButton);
    EXPECT_EQ(form_->Width(), width);
    EXPECT_EQ(form_->Left(), 20);
    EXPECT_EQ(ShownInputs().size(), 16u);
    EXPECT_EQ(form_->DigitalInBevel->Width(), 320);
    EXPECT_EQ(form_->BusCount, 16);
    EXPECT_EQ(ShownPairButtons().size(), 8u);
}

// The optical button writes digital mode 1 to the card, yet the layout mode stays RCA and the
// width does not change.
TEST_F(DigitalModeLayout, OpticalCountsAsRca)
{
    ASSERT_TRUE(Open());
    Click(*form_->SpdifRcaButton);
    const int width = form_->Width();
    Click(*form_->SpdifOpticalButton);
    EXPECT_EQ(Hooks().Mixer().digitalMode, 1u);
    EXPECT_EQ(form_->DigitalLayoutMode, DIGITAL_MODE_SPDIF_RCA);
    EXPECT_EQ(form_->Width(), width);
}

// A card already in S/PDIF mode opens with the narrow layout straight away. The client width is
// 858 - 240 = 618, and the left edge is 260.
TEST_F(DigitalModeLayout, AWindowOnACardInSpdifModeStartsNarrow)
{
    SetCardMode(DIGITAL_MODE_SPDIF_OPTICAL);
    ASSERT_TRUE(Open());
    EXPECT_EQ(form_->Left(), 260);
    EXPECT_EQ(form_->ClientWidth(), 858 - 240);
    EXPECT_EQ(form_->BusCount, 10);
    EXPECT_EQ(ShownInputs().size(), 10u);
    EXPECT_TRUE(form_->SpdifOpticalButton->Down());
}

class SwitchWithoutDigitalInputs : public DigitalModeLayout {
protected:
    // Eight inputs, all analog: the window builds no digital frame.
    SwitchWithoutDigitalInputs()
        : DigitalModeLayout(
              CardWith([](machine::CardConfig& c) { c.inputBusses = c.inputPipes = c.analogInputPipes = 8; }))
    {
    }
};

// Even without digital strips to hide, the switch narrows the window by 240 and cuts the busses to
// 10.
TEST_F(SwitchWithoutDigitalInputs, ReLaysTheRestOfTheWindow)
{
    ASSERT_TRUE(Open());
    ASSERT_EQ(form_->DigitalInBevel, nullptr);
    const int width = form_->Width();
    Click(*form_->SpdifRcaButton);
    EXPECT_EQ(form_->Width(), width - 240);
    EXPECT_FALSE(form_->DigitalInLabel->Visible());
    EXPECT_EQ(form_->BusCount, 10);
}

class SmallCardWithSwitch : public DigitalModeLayout {
protected:
    // Four output busses, two of them analog.
    SmallCardWithSwitch()
        : DigitalModeLayout(CardWith([](machine::CardConfig& c) {
              c.outputBusses = c.outputPipes = 4;
              c.analogOutputBusses = c.analogOutputPipes = 2;
          }))
    {
    }
};

// F2 first shows bus 2. After the switch, no bus is counted, the display falls back to bus 0, no
// pair button shows, and F2 no longer moves it.
TEST_F(SmallCardWithSwitch, OutsideAdatNoPairIsLeftToChoose)
{
    ASSERT_TRUE(Open());
    Key(VK_F1 + 1);
    ASSERT_EQ(form_->DisplayedBus, 2);
    Click(*form_->SpdifRcaButton);
    EXPECT_EQ(form_->BusCount, 0);
    EXPECT_EQ(form_->DisplayedBus, 0);
    EXPECT_TRUE(ShownPairButtons().empty());
    Key(VK_F1 + 1);
    EXPECT_EQ(form_->DisplayedBus, 0);
}

class WideWindow : public ConsoleWindowTest {
protected:
    // The desktop is set to 1280 × 1024 before any test opens the window, so the virtual-outputs
    // preset opens wide on it.
    explicit WideWindow(std::vector<machine::CardConfig> cards = {machine::MakePreset("virtual-outputs")})
        : ConsoleWindowTest(std::move(cards))
    {
        desktop().SetScreenRect(RECT{0, 0, 1280, 1024});
    }
};

TEST_F(WideWindow, TakesFourFifthsOfTheDesktopAndKeepsItsHeight)
{
    ASSERT_TRUE(Open());
    // The window takes 1280 * 4 / 5 = 1024 pixels. Its width is capped at the desktop's 1280, and
    // its height is held at 596.
    EXPECT_EQ(form_->Width(), 1024);
    EXPECT_EQ(form_->Height(), 596);
    EXPECT_EQ(form_->Constraints().MaxWidth, 1280);
    EXPECT_EQ(form_->Constraints().MinHeight, 596);
    // The user drags the frame: only the width follows.
    form_->SetBounds(form_->Left(), form_->Top(), 900, 400);
    EXPECT_EQ(form_->Width(), 900);
    EXPECT_EQ(form_->Height(), 596);
    // Dragging to 1400 × 700 clamps the width to the desktop's 1280, and the height again stays
    // 596.
    form_->SetBounds(form_->Left(), form_->Top(), 1400, 700);
    EXPECT_EQ(form_->Width(), 1280);
    EXPECT_EQ(form_->Height(), 596);
}

class WideWindowWithSwitch : public WideWindow {
protected:
    // The virtual-outputs preset with its digital-mode switch turned on.
    WideWindowWithSwitch()
        : WideWindow(CardWith([](machine::CardConfig& c) { c.digitalModeSwitch = true; }, "virtual-outputs"))
    {
    }
};

// On the wide window the S/PDIF layout mode is recorded, but the width stays as opened. Eight
// busses are counted, and the first four input faders stay visible.
TEST_F(WideWindowWithSwitch, OnlyKeepsTheMode)
{
    ASSERT_TRUE(Open());
    const int width = form_->Width();
    EXPECT_EQ(form_->DigitalLayoutMode, DIGITAL_MODE_SPDIF_RCA);
    EXPECT_EQ(form_->Width(), width);
    EXPECT_EQ(form_->BusCount, 8);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(form_->InStrips[i].Fader()->Visible());
}

}  // namespace
