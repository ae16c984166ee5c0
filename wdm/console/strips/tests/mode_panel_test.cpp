// The clock panel: the input-clock buttons of the sources the card offers,
// their LEDs, and the digital-mode (or output-clock) buttons.
#include <gtest/gtest.h>

#include "strips/card_features.h"
#include "strips/mode_panel.h"
#include "testing/console_window_fixture.h"

namespace {

std::vector<machine::CardConfig> ClockMask(std::uint32_t mask, const char* preset = "default")
{
    return CardWith([mask](machine::CardConfig& c) { c.clockMask = mask; }, preset);
}

// Fixture for the clock panel: the card list goes to the console window base, and the subclasses
// below pass other cards through this constructor.
class ClockPanel : public ConsoleWindowTest {
protected:
    explicit ClockPanel(std::vector<machine::CardConfig> cards = DefaultCard()) : ConsoleWindowTest(std::move(cards)) {}

    // Dereferences the form's mode panel, so it is only usable after Open() has succeeded.
    const CModePanel& Panel() const { return *form_->ModePanel(); }
    // Walks the panel's entries in slot order 0 to ButtonCount()-1, so the result is the sequence
    // of sources the panel laid out rather than the form's five fixed buttons.
    std::vector<std::string> Captions() const
    {
        std::vector<std::string> captions;
        for (DWORD k = 0; k < Panel().ButtonCount(); ++k) captions.push_back(Panel().Entry(k).Button->Caption());
        return captions;
    }
    // The five fixed button slots in order, so index k here is the same slot as Panel().Entry(k);
    // Leds() lists the matching LEDs the same way.
    std::vector<TSpeedButton*> ClockButtons() const
    {
        return {form_->InternalButton, form_->ClockButton1, form_->ClockButton2, form_->ClockButton3,
                form_->ClockButton4};
    }
    std::vector<TShape*> Leds() const
    {
        return {form_->InternalLed, form_->ClockLed1, form_->ClockLed2, form_->ClockLed3, form_->ClockLed4};
    }
    // Reads the simulated mixer, lets the lambda change it and writes it back with SetMixerRaw;
    // called before Open() it sets what the console finds at start-up, called after it changes the
    // card under a running console.
    void StoreOnCard(void (*change)(machine::sim::MixerState&))
    {
        machine::sim::MixerState mixer = Hooks().Mixer();
        change(mixer);
        Hooks().SetMixerRaw(mixer);
    }
};

// The default card yields four entries, with S/PDIF in slot 3 and mask 0x08, so the fifth button
// and LED stay hidden; Internal and the S/PDIF RCA mode start pressed.
TEST_F(ClockPanel, TheDefaultCardsSources)
{
    ASSERT_TRUE(Open());
    // ADAT has no button of its own; S/PDIF's shows it in the ADAT mode.
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Internal", "Word", "Super", "S/PDIF"}));
    EXPECT_EQ(Panel().DigitalClockSlot(), 3);
    EXPECT_EQ(Panel().Entry(3).Mask, 0x08u);
    EXPECT_FALSE(form_->ClockButton4->Visible());
    EXPECT_FALSE(form_->ClockLed4->Visible());
    EXPECT_TRUE(form_->InternalButton->Down());
    EXPECT_TRUE(form_->SpdifRcaButton->Down());
    EXPECT_TRUE(form_->ClockLabel->Visible());
    EXPECT_TRUE(form_->DMSLabel->Visible());
    EXPECT_EQ(form_->DMSLabel->Caption(), "Digital mode");
    for (TControl* c :
         std::vector<TControl*>{form_->SpdifRcaButton, form_->SpdifOpticalButton, form_->AdatOpticalButton})
        EXPECT_TRUE(c->Visible());
}

class ThreeSources : public ClockPanel {
protected:
    // 0x0B sets bits 0, 1 and 3, so only Internal, Word and S/PDIF get buttons and the digital
    // clock moves from slot 3 to slot 2.
    ThreeSources() : ClockPanel(ClockMask(0x0B)) {}
};

TEST_F(ThreeSources, ShowThreeButtons)
{
    ASSERT_TRUE(Open());
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Internal", "Word", "S/PDIF"}));
    EXPECT_EQ(Panel().DigitalClockSlot(), 2);
    // Slots 0 to 2 are shown and slots 3 and 4 hidden, both buttons and LEDs.
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(ClockButtons()[k]->Visible(), k < 3) << k;
        EXPECT_EQ(Leds()[k]->Visible(), k < 3) << k;
    }
}

class EverySource : public ClockPanel {
protected:
    EverySource() : ClockPanel({machine::MakePreset("tarnex-b0")}) {}
};

TEST_F(EverySource, TheFirstFiveGetButtons)
{
    ASSERT_TRUE(Open());
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Internal", "Word", "Super", "S/PDIF", "Orsync"}));
    // With no button for clock 7, FindClockButton answers ButtonCount(), here 5, as its not-found
    // value.
    EXPECT_EQ(Panel().FindClockButton(7), 5u) << "MTC: none";
}

TEST_F(ClockPanel, TheAdatModeRelabelsTheSpdifButtonWithItsLedDark)
{
    ASSERT_TRUE(Open());
    // Internal (0x01) and S/PDIF (0x08) reported; the LEDs only change on a Tick, which lights
    // slot 3.
    Hooks().SetDetectedClocks(0x01 | 0x08);
    Tick();
    ASSERT_EQ(form_->ClockLed3->Brush()->Color, clLime);
    // Choosing ADAT stores digital mode 2 on the card and re-points slot 3 to clock index 4 with
    // mask 0x10, so that slot's LED now tests the ADAT bit.
    Click(*form_->AdatOpticalButton);
    EXPECT_EQ(Hooks().Mixer().digitalMode, 2u);
    EXPECT_EQ(Panel().DigitalMode(), DIGITAL_MODE_ADAT);
    EXPECT_EQ(form_->ClockButton3->Caption(), "ADAT");
    EXPECT_EQ(Panel().Entry(3).ClockIndex, 4);
    EXPECT_EQ(Panel().Entry(3).Mask, 0x10u);
    EXPECT_EQ(form_->ClockLed3->Brush()->Color, clBlack) << "until the next tick";
    // S/PDIF is still reported, but slot 3 now checks 0x10, so the LED stays dark.
    Tick();
    EXPECT_EQ(form_->ClockLed3->Brush()->Color, clBlack) << "S/PDIF is there, ADAT is not";
    // Once 0x10 is reported, the next tick lights the relabelled slot.
    Hooks().SetDetectedClocks(0x01 | 0x10);
    Tick();
    EXPECT_EQ(form_->ClockLed3->Brush()->Color, clLime);
    // Going back to an S/PDIF mode restores both the caption and the 0x08 mask.
    Click(*form_->SpdifOpticalButton);
    EXPECT_EQ(form_->ClockButton3->Caption(), "S/PDIF");
    EXPECT_EQ(Panel().Entry(3).Mask, 0x08u);
}

class NoSpdifSource : public ClockPanel {
protected:
    NoSpdifSource() : ClockPanel(ClockMask(0x33)) {}  // Internal, Word, ADAT, Orsync
};

TEST_F(NoSpdifSource, NothingIsRelabelled)
{
    ASSERT_TRUE(Open());
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Internal", "Word", "Orsync"}));
    EXPECT_EQ(Panel().DigitalClockSlot(), 2);
    // The mode clicks leave the Orsync entry in slot 2 with clock index 5 and every caption
    // unchanged.
    Click(*form_->AdatOpticalButton);
    Click(*form_->SpdifRcaButton);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Internal", "Word", "Orsync"}));
    EXPECT_EQ(Panel().Entry(2).ClockIndex, 5);
}

TEST_F(ClockPanel, ASourceThatIsNotThereCannotBeChosen)
{
    ASSERT_TRUE(Open());
    // By default the card reports only Internal, so Word is refused: Internal stays down, the
    // card's input clock stays 0 and no message box appears.
    Click(*form_->ClockButton1);  // Word, not present
    EXPECT_TRUE(form_->InternalButton->Down());
    EXPECT_FALSE(form_->ClockButton1->Down());
    EXPECT_EQ(Hooks().Mixer().inputClock, 0);
    EXPECT_TRUE(desktop().Boxes().empty()) << "refused without a word";

    // After Word's bit (0x02) is reported and a tick has run, the same click is accepted and
    // written to the card.
    Hooks().SetDetectedClocks(0x01 | 0x02);
    Tick();
    Click(*form_->ClockButton1);
    EXPECT_TRUE(form_->ClockButton1->Down());
    EXPECT_EQ(Hooks().Mixer().inputClock, 1);
    EXPECT_EQ(Panel().InputClock(), 1);
}

TEST_F(ClockPanel, WithAClockNoButtonShowsARefusalPressesNothing)
{
    // The card starts on clock 6, which has no button, so InputClock() reports 6 while
    // FindClockButton gives ButtonCount().
    StoreOnCard([](machine::sim::MixerState& m) { m.inputClock = 6; });  // Orsync96: not on this card
    ASSERT_TRUE(Open());
    EXPECT_EQ(Panel().InputClock(), 6);
    EXPECT_EQ(Panel().FindClockButton(6), Panel().ButtonCount());
    // The Super button shows down after the click, yet the card keeps clock 6.
    Click(*form_->ClockButton2);
    EXPECT_TRUE(form_->ClockButton2->Down());
    EXPECT_EQ(Hooks().Mixer().inputClock, 6);
}

TEST_F(ClockPanel, AModeChangeRefusedWhileTheCardIsInUse)
{
    ASSERT_TRUE(Open());
    // The width is taken before the refused click so a resize of the window would show.
    const int width = form_->Width();
    // Held pipes make the card count as in use, so the mode click is refused with one message box,
    // the RCA mode stays pressed and slot 3 keeps its S/PDIF caption.
    Hooks().HoldPipes(0, 0, 2);
    Click(*form_->AdatOpticalButton);
    EXPECT_EQ(Hooks().Mixer().digitalMode, 0u);
    EXPECT_TRUE(form_->SpdifRcaButton->Down());
    EXPECT_FALSE(form_->AdatOpticalButton->Down());
    ASSERT_EQ(desktop().Boxes().size(), 1u);
    EXPECT_EQ(desktop().Boxes()[0].text, "The digital mode cannot be changed while your hardware is in use.");
    EXPECT_EQ(desktop().Boxes()[0].caption, "Zavo24 8x8 Console");
    EXPECT_EQ(form_->Width(), width);
    EXPECT_EQ(form_->ClockButton3->Caption(), "S/PDIF");
}

class OutputClockFamily : public ClockPanel {
protected:
    // On this preset the mode buttons become "Word out" and "Super out" and write the output clock
    // instead of a digital mode.
    OutputClockFamily() : ClockPanel({machine::MakePreset("zavo24-30")}) {}
};

TEST_F(OutputClockFamily, TheModeButtonsSetTheOutputClock)
{
    // Output clock 2 at start presses Super out.
    StoreOnCard([](machine::sim::MixerState& m) { m.outputClock = 2; });
    ASSERT_TRUE(Open());
    EXPECT_EQ(form_->SpdifRcaButton->Caption(), "Word out");
    EXPECT_EQ(form_->SpdifOpticalButton->Caption(), "Super out");
    EXPECT_FALSE(form_->AdatOpticalButton->Visible());
    EXPECT_EQ(form_->DMSLabel->Caption(), "Output clock");
    EXPECT_TRUE(form_->SpdifOpticalButton->Down());
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Internal", "Word", "Super", "S/PDIF"}));

    Click(*form_->SpdifRcaButton);
    EXPECT_EQ(Hooks().Mixer().outputClock, 1);
    Click(*form_->SpdifOpticalButton);
    EXPECT_EQ(Hooks().Mixer().outputClock, 2);

    // Read back from the card, anything but 1 is the super clock.
    Click(*form_->SpdifRcaButton);
    // Value 3 is written behind the console; the global notification plus a tick make the panel
    // reread it, and 3 presses Super out.
    StoreOnCard([](machine::sim::MixerState& m) { m.outputClock = 3; });
    Hooks().InjectNotify(NOTIFY_GLOBAL, 0, 0);
    Tick();
    EXPECT_TRUE(form_->SpdifOpticalButton->Down());
}

TEST_F(OutputClockFamily, AtSetUpOnlyTheTwoClocksPressAButton)
{
    // At Open the same value 3 presses Word out instead, unlike the reread after a notification
    // above.
    StoreOnCard([](machine::sim::MixerState& m) { m.outputClock = 3; });
    ASSERT_TRUE(Open());
    EXPECT_TRUE(form_->SpdifRcaButton->Down()) << "as designed";
    EXPECT_FALSE(form_->SpdifOpticalButton->Down());
}

class InternalClockOnly : public ClockPanel {
protected:
    // Only the internal clock (mask 0x1) and no mode switch, so the panel has one entry and hides
    // every clock button, LED, label and mode button.
    InternalClockOnly() : ClockPanel(CardWith([](machine::CardConfig& c) {
        c.clockMask = 0x1;
        c.digitalModeSwitch = false;
    }, "zavo24-10")) {}
};

TEST_F(InternalClockOnly, ShowsNoClockButtons)
{
    ASSERT_TRUE(Open());
    EXPECT_EQ(Panel().ButtonCount(), 1u);
    for (TSpeedButton* b : ClockButtons()) EXPECT_FALSE(b->Visible());
    for (TShape* led : Leds()) EXPECT_FALSE(led->Visible());
    EXPECT_FALSE(form_->ClockLabel->Visible());
    // Nor mode buttons without the switch.
    EXPECT_FALSE(form_->DMSLabel->Visible());
    EXPECT_FALSE(form_->SpdifRcaButton->Visible());
    EXPECT_FALSE(form_->AdatOpticalButton->Visible());
}

}  // namespace
