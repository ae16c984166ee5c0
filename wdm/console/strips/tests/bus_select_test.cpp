// The bus-select row: its buttons' rows, captions and hints, the face of
// the selected pair, the tiny meters against the stash's pictures, the
// meter record that feeds them, the pairs only ADAT mode has, and the click
// that asks the console window for the pair.
#include "layout_fixture.h"

#include <string>
#include <vector>

namespace {

// Adds two pixel checks that compare a bus-select button's own face bitmap with the stash's
// pictures, so the tests can see what is drawn, not just the stored state.
class BusSelectTest : public LayoutTest {
protected:
    using LayoutTest::LayoutTest;

    // Rows 0 .. 23 of tiny meter m show the unlit picture above row `edge`
    // and the lit one from it down.
    testing::AssertionResult ShowsTinyMeter(TBusSelect& button, int m, int edge)
    {
        // The face is the button's bitmap, and the lit and unlit strips are the stash's meter
        // pictures. Row y of a meter strip is compared with face row 10 + y, so both meters occupy
        // face rows 10 to 33.
        const gui::Surface& face = button.Picture()->Bitmap()->Surface();
        const gui::Surface& lit = stash_->GetBitmap(TINY_METER_ON_BMP)->Surface();
        const gui::Surface& unlit = stash_->GetBitmap(TINY_METER_OFF_BMP)->Surface();
        // Each strip is 7 pixels wide, so meter 0 covers face columns 8 to 14 and meter 1 covers
        // 15 to 21, side by side without overlap.
        const int left = m == 0 ? 8 : 15;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 7; ++x)
                if (face.at(left + x, 10 + y) != (y >= edge ? lit : unlit).at(x, y))
                    return testing::AssertionFailure() << "row " << y << " for the edge at " << edge;
        // Any mismatch returns at once, naming the first bad row and the expected edge.
        return testing::AssertionSuccess();
    }
    // The rows above the meters and below the caption are those of the down
    // face (else the up face).
    bool ShowsDown(TBusSelect& button)
    {
        const gui::Surface& face = button.Picture()->Bitmap()->Surface();
        const gui::Surface& down = stash_->GetBitmap(BUS_SELECT_DOWN_BMP)->Surface();
        const gui::Surface& up = stash_->GetBitmap(BUS_SELECT_UP_BMP)->Surface();
        bool isDown = true, isUp = true;
        // Rows 0 to 9 lie above the meters, and 55, 58 and 59 lie below a 10-pixel caption drawn
        // from row 40, so neither meter nor caption ink can change these samples.
        for (int y : {0, 1, 5, 9, 55, 58, 59})
            for (int x = 0; x < 30; ++x) {
                isDown = isDown && face.at(x, y) == down.at(x, y);
                isUp = isUp && face.at(x, y) == up.at(x, y);
            }
        // If the two face bitmaps agreed at every sampled pixel, both flags would stay true and
        // this fails. The samples must tell the faces apart.
        EXPECT_NE(isDown, isUp) << "one face or the other";
        return isDown;
    }
};

// The eight pairs of the default card, two rows of four.
TEST_F(BusSelectTest, AnalogPairsInTheFirstRowDigitalOnesBelow)
{
    Build();
    struct Case {
        const char* caption;
        const char* hint;
        int left, top;
    };
    const int x = panelX_;
    // The cases are in button order: pair k has analog pairs in the top row at 152 and digital
    // pairs at 212, 30 pixels apart from the panel's x.
    const Case cases[] = {
        {"A 1-2", "Select analog outputs 1 and 2", x, 152},       {"A 3-4", "Select analog outputs 3 and 4", x + 30, 152},
        {"A 5-6", "Select analog outputs 5 and 6", x + 60, 152},  {"A 7-8", "Select analog outputs 7 and 8", x + 90, 152},
        {"D 1-2", "Select digital outputs 1 and 2", x, 212},      {"D 3-4", "Select digital outputs 3 and 4", x + 30, 212},
        {"D 5-6", "Select digital outputs 5 and 6", x + 60, 212}, {"D 7-8", "Select digital outputs 7 and 8", x + 90, 212},
    };
    // The probe measures the caption with the font the button is expected to use. The expected
    // offset is half the spare width: a 20-pixel caption gives (30 - 20) >> 1 = 5.
    TBitmap probe(4, 4);
    probe.Canvas()->Font()->SetName("Small Fonts");
    probe.Canvas()->Font()->SetHeight(10);
    for (int k = 0; k < BUS_SELECT_PAIRS; ++k) {
        TBusSelect& button = *select_->Button(k);
        const Case& c = cases[k];
        SCOPED_TRACE(c.caption);
        // Button k holds the first bus of its pair, so button 5 holds bus 10.
        EXPECT_EQ(button.Bus(), 2 * k);
        EXPECT_EQ(button.CaptionText(), c.caption);
        EXPECT_EQ(button.Hint(), c.hint);
        EXPECT_TRUE(button.ShowHint());
        EXPECT_EQ(button.BoundsRect(), Bounds(c.left, c.top, 30, 60));
        EXPECT_EQ(button.Parent(), form_);
        EXPECT_EQ(button.CaptionOffset(), (30 - probe.Canvas()->TextWidth(c.caption)) >> 1) << "centred";
        EXPECT_GT(button.CaptionOffset(), 0);
        // A new button's levels are -128. Its edge row 23 means only the bottom row of each tiny
        // meter is lit.
        EXPECT_EQ(button.Level(0), -128);
        EXPECT_EQ(button.Row(1), 23);
        EXPECT_EQ(ShowsDown(button), k == 0) << "pair 0 starts down";
        EXPECT_TRUE(ShowsTinyMeter(button, 0, 23));
        EXPECT_TRUE(ShowsTinyMeter(button, 1, 23));
    }
}

// Button 5 is not selected, so its face is the up picture wherever no caption or meter ink lies.
TEST_F(BusSelectTest, CaptionIsDrawnWithoutBackgroundAtItsOffset)
{
    Build();
    TBusSelect& button = *select_->Button(5);
    const gui::Surface& face = button.Picture()->Bitmap()->Surface();
    const gui::Surface& up = stash_->GetBitmap(BUS_SELECT_UP_BMP)->Surface();
    TBitmap probe(4, 4);
    probe.Canvas()->Font()->SetName("Small Fonts");
    probe.Canvas()->Font()->SetHeight(10);
    const TPoint extent = probe.Canvas()->TextExtent(button.CaptionText());
    int ink = 0, outside = 0;
    // Scanning starts at row 34, below the tiny meters, so only caption drawing can differ from
    // the up face here.
    for (int y = 34; y < 60; ++y)
        for (int x = 0; x < 30; ++x) {
            if (face.at(x, y) == up.at(x, y)) continue;
            const bool inCell = x >= button.CaptionOffset() && x < button.CaptionOffset() + extent.X && y >= 40 &&
                                y < 40 + extent.Y;
            ++(inCell ? ink : outside);
        }
    EXPECT_GT(ink, 0);
    // If the text cell's background were filled, most of the cell would differ. Under half means
    // only glyph pixels changed.
    EXPECT_LT(ink, extent.X * extent.Y / 2) << "the letters only, not their cell";
    EXPECT_EQ(outside, 0);
}

TEST_F(BusSelectTest, AButtonsHintShowsWhileThePointerRestsOnIt)
{
    Build();
    // The point 15,30 is inside button 4, the first digital pair.
    MoveOn(*select_->Button(4), 15, 30);
    Application->ProcessMessages();
    // The hint shows only after the pointer has rested, so the application clock is advanced by
    // 500 between two message passes.
    Application->AdvanceTime(500);
    Application->ProcessMessages();
    EXPECT_EQ(Application->ShownHint(), "Select digital outputs 1 and 2");
    // The panel's bevel carries no hint, so moving onto it clears the shown one.
    MoveOn(*master_->Bevel(), 60, 100);
    Application->ProcessMessages();
    EXPECT_EQ(Application->ShownHint(), "");
}

// With 2 analog output busses the second row starts at the second button.
class TwoAnalogBusSelectTest : public BusSelectTest {
protected:
    // The card has 8 output busses, 2 of them analog: 1 analog pair and 3 digital pairs.
    TwoAnalogBusSelectTest() : BusSelectTest(TwoAnalogSixDigitalOutputs()) {}
};

TEST_F(TwoAnalogBusSelectTest, SecondRowStartsAtTheSecondButton)
{
    Build();
    const int x = panelX_;
    EXPECT_EQ(select_->Button(0)->BoundsRect(), Bounds(x, 152, 30, 60));
    EXPECT_EQ(select_->Button(0)->CaptionText(), "A 1-2");
    // Buttons 1 to 3 are digital pairs 1 to 3, so their captions run 2k - 1 to 2k: button 3 reads
    // "D 5-6".
    for (int k = 1; k < 4; ++k) {
        EXPECT_EQ(select_->Button(k)->BoundsRect(), Bounds(x + 30 * (k - 1), 212, 30, 60)) << k;
        EXPECT_EQ(select_->Button(k)->CaptionText(), "D " + std::to_string(2 * k - 1) + "-" + std::to_string(2 * k));
    }
    EXPECT_EQ(select_->Button(3)->Hint(), "Select digital outputs 5 and 6");
    // Four pairs means four buttons. Index 4 is never created.
    EXPECT_EQ(select_->Button(4), nullptr) << "no more pairs than the card has";
}

TEST_F(BusSelectTest, SelectingAPairPutsOnlyItsButtonDown)
{
    Build();
    // Bus 6 belongs to pair 3.
    select_->SelectBus(6);
    for (int k = 0; k < BUS_SELECT_PAIRS; ++k)
        EXPECT_EQ(ShowsDown(*select_->Button(k)), k == 3) << k;
    // Bus 16 is past the default card's 16 busses, so the previous selection stays.
    select_->SelectBus(16);
    EXPECT_TRUE(ShowsDown(*select_->Button(3))) << "a bus beyond the card's changes nothing";
    select_->SelectBus(14);
    EXPECT_TRUE(ShowsDown(*select_->Button(7)));
    EXPECT_FALSE(ShowsDown(*select_->Button(3)));
}

TEST_F(BusSelectTest, TinyMetersRedrawOnlyTheRowsBetweenTheEdges)
{
    Build();
    TBusSelect& button = *select_->Button(1);
    // 0 dB maps to row 1 and -128 dB to row 23, one meter each.
    button.SetPeakMeter(0, -128);
    EXPECT_TRUE(ShowsTinyMeter(button, 0, 1)) << "-128 to 0 dB lights rows 1 to 22";
    EXPECT_TRUE(ShowsTinyMeter(button, 1, 23));
    EXPECT_EQ(button.Row(0), 1);
    // -9 dB maps to table row 7, so only rows 1 to 6 of meter 0 change to unlit.
    button.SetPeakMeter(-9, -40);
    EXPECT_TRUE(ShowsTinyMeter(button, 0, 7)) << "0 to -9 dB unlights rows 1 to 6";
    EXPECT_TRUE(ShowsTinyMeter(button, 1, TinyMeterRowTable[40]));

    // -90 and -100 dB both lie past the table's 81st entry and map to row 23. The second call must
    // leave every face pixel unchanged.
    button.SetPeakMeter(-90, -90);
    const std::vector<std::uint32_t> before(button.Picture()->Bitmap()->Surface().pixels().begin(),
                                            button.Picture()->Bitmap()->Surface().pixels().end());
    button.SetPeakMeter(-100, -100);
    EXPECT_TRUE(std::ranges::equal(button.Picture()->Bitmap()->Surface().pixels(), before)) << "the same row";
    EXPECT_EQ(button.Level(0), -100) << "but the level is kept";
    EXPECT_EQ(button.Level(1), -100);

    // The face redrawn whole keeps the meters at the stored levels.
    button.SetPeakMeter(-3, -20);
    // Bus 2 is this button's pair, so its whole face is redrawn down. The meters must be drawn
    // again from the kept levels.
    select_->SelectBus(2);
    EXPECT_TRUE(ShowsDown(button));
    EXPECT_TRUE(ShowsTinyMeter(button, 0, TinyMeterRowTable[3]));
    EXPECT_TRUE(ShowsTinyMeter(button, 1, TinyMeterRowTable[20]));
    // Drawing the meter again at an unchanged level keeps the same row.
    button.DrawMeter();
    EXPECT_EQ(button.Row(0), TinyMeterRowTable[3]);
}

TEST_F(BusSelectTest, TableRowsOfTheTinyMeter)
{
    const int rows[] = {1, 2, 3, 3, 4, 5, 5, 6, 6, 7, 8, 8, 9, 9, 10, 10, 11, 11, 11, 12, 12, 13, 13, 13, 14, 14, 14, 15,
                        15, 15, 15, 16, 16, 16, 17, 17, 17, 17, 17, 18, 18, 18, 18, 18, 19, 19, 19, 19, 19, 19, 19, 20,
                        20, 20, 20, 20, 20, 20, 20, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 22, 22, 22, 22,
                        22, 22, 22, 22, 22};
    // The table is indexed by the level negated: 81 entries cover 0 to -80 dB, rising from row 1
    // to row 22.
    static_assert(std::size(rows) == 81);
    for (int i = 0; i < 81; ++i)
        EXPECT_EQ(TinyMeterRowTable[i], rows[i]) << -i << " dB";
    // Every level from -81 to -128 dB lands on row 23.
    for (int i = 81; i <= 128; ++i)
        EXPECT_EQ(TinyMeterRowTable[i], 23) << -i << " dB";
}

TEST_F(BusSelectTest, LevelsBeyondTheTableAreItsEnds)
{
    Build();
    TBusSelect& button = *select_->Button(0);
    // +5 dB is clamped to 0 and -300 dB to -128, the table's two ends.
    button.SetPeakMeter(5, -300);
    EXPECT_EQ(button.Level(0), 0);
    EXPECT_EQ(button.Row(0), 1);
    EXPECT_TRUE(ShowsTinyMeter(button, 0, 1));
    EXPECT_EQ(button.Level(1), -128);
    EXPECT_TRUE(ShowsTinyMeter(button, 1, 23));
    // The int extremes are clamped to the same ends.
    button.SetPeakMeter(2147483647, -2147483647 - 1);
    EXPECT_EQ(button.Level(0), 0);
    EXPECT_EQ(button.Level(1), -128);
}

TEST_F(BusSelectTest, MeterRecordFeedsEveryPairsMeters)
{
    Build();
    for (unsigned bus = 0; bus < 16; ++bus)
        Hooks().SetMeterLevel(machine::MeterGroup::OutputBus, bus, -static_cast<std::int32_t>(bus) * 256 - 1);
    card_->ReadMeters();
    select_->SetPeakMeters(card_->Meters());
    for (int k = 0; k < BUS_SELECT_PAIRS; ++k) {
        // Pair k holds busses 2k and 2k + 1, so button 1 reads -3 and -4 dB.
        EXPECT_EQ(select_->Button(k)->Level(0), -2 * k - 1) << "whole dB toward minus infinity";
        EXPECT_EQ(select_->Button(k)->Level(1), -2 * k - 2);
    }
    // Button 2's second meter is bus 5, at -6 dB.
    EXPECT_TRUE(ShowsTinyMeter(*select_->Button(2), 1, TinyMeterRowTable[6]));
}

TEST_F(BusSelectTest, AMeterCountAboveTheCardsBussesFeedsOnlyItsButtons)
{
    Build();
    // The card reports 64 bus meters while having 16 busses. Bus 15's level still reaches button
    // 7's second meter.
    Hooks().SetMeterCountOverride(std::nullopt, 64);
    Hooks().SetMeterLevel(machine::MeterGroup::OutputBus, 15, 0);
    card_->ReadMeters();
    ASSERT_EQ(card_->Meters().BusMeterCount, 64u);
    select_->SetPeakMeters(card_->Meters());
    EXPECT_EQ(select_->Button(7)->Level(1), 0);
}

TEST_F(BusSelectTest, ThePairsOfADATModeShowOnlyAtTheFullCount)
{
    Build();
    // A count of 10 busses is 5 pairs, so only buttons 0 to 4 stay visible.
    select_->SetBusCount(10);
    for (int k = 0; k < BUS_SELECT_PAIRS; ++k)
        EXPECT_EQ(select_->Button(k)->Visible(), k < 5) << k;
    select_->SetBusCount(16);
    for (int k = 0; k < BUS_SELECT_PAIRS; ++k)
        EXPECT_TRUE(select_->Button(k)->Visible()) << k;
}

TEST_F(BusSelectTest, AClickAsksTheWindowForItsPair)
{
    Build();
    Click(*select_->Button(2));
    Click(*select_->Button(0));
    // The fixture form logs each request as bus and forced flag. Button 2 asks for bus 4 and
    // button 0 for bus 0, both unforced.
    EXPECT_EQ(form_->selected, (std::vector<std::pair<int, bool>>{{4, false}, {0, false}})) << "never forced";
    EXPECT_TRUE(ShowsDown(*select_->Button(0))) << "the window switches the buttons, not the click";
    EXPECT_FALSE(ShowsDown(*select_->Button(2)));

    // On a parent that is no console window a click does nothing.
    TForm* plain = NewForm(60, 240);
    auto* lone = new TBusSelect(plain, 2, 8);
    lone->SetParent(plain);
    plain->Show();
    Application->ProcessMessages();
    Click(*lone);
    // The console form's log still holds only the two earlier requests.
    EXPECT_EQ(form_->selected.size(), 2u);
}

}  // namespace

// Cards with fewer output busses than pairs of the ADAT mode, and one with
// a single bus: every gang state has its byte and no pair index is negative.
class SmallCardTest : public BusSelectTest, public testing::WithParamInterface<int> {
protected:
    SmallCardTest()
        : BusSelectTest(DefaultCardWith([](machine::CardConfig& card) {
              // Half the busses, rounded up, are analog: 1 bus gives 1 analog bus, 4 give 2.
              card.outputBusses = static_cast<std::uint16_t>(GetParam());
              card.analogOutputBusses = static_cast<std::uint16_t>((GetParam() + 1) / 2);
          }))
    {
    }
};

TEST_P(SmallCardTest, EveryPairHasItsGangStateAndButton)
{
    const int busses = GetParam();
    // Odd bus counts round up, so one bus still has one pair and one gang byte.
    const int pairs = (busses + 1) / 2;
    Build();
    // Each gang button starts down, so one click turns it up.
    for (TGang* gang : {in_[0].GangButton(), out_[0].GangButton(), master_->GangButton()})
        Click(*gang);
    // Selecting pair 0 stores each up button's state and shows it again, so it stays up and byte 0
    // reads 0.
    SelectBus(0);
    for (TGang* gang : {in_[0].GangButton(), out_[0].GangButton(), master_->GangButton()})
        EXPECT_FALSE(gang->Down()) << "the state kept for pair 0";
    std::vector<BYTE> bytes(static_cast<std::size_t>(pairs), 0xEE);
    EXPECT_TRUE(in_[0].GetGangs(bytes.data(), pairs));
    EXPECT_EQ(bytes[0], 0);
    // What the registry keeps, output busses / 2 bytes, may be none.
    std::vector<BYTE> stored(static_cast<std::size_t>(busses / 2 + 1), 0xEE);
    EXPECT_TRUE(in_[0].GetGangs(stored.data(), busses / 2));
    EXPECT_EQ(stored.back(), 0xEE) << "no more than asked for";
    master_->GetGangStates(bytes.data(), pairs);
    EXPECT_EQ(bytes[0], 0);

    // Only pairs the card has get a button: 1 for one bus, 2 for four.
    for (int k = 0; k < BUS_SELECT_PAIRS; ++k)
        EXPECT_EQ(select_->Button(k) != nullptr, k < pairs) << k;
    select_->SetBusCount(static_cast<WORD>(busses));
    for (int k = 0; k < pairs; ++k)
        EXPECT_TRUE(select_->Button(k)->Visible());
    // A count of 0 hides every button the card has.
    select_->SetBusCount(0);
    for (int k = 0; k < pairs; ++k)
        EXPECT_FALSE(select_->Button(k)->Visible()) << "all of them are among the last three pairs";

    // Even with 64 reported meters, bus 0 at -9 dB reaches only button 0's first meter.
    Hooks().SetMeterCountOverride(std::nullopt, 64);
    Hooks().SetMeterLevel(machine::MeterGroup::OutputBus, 0, Db(-9));
    card_->ReadMeters();
    select_->SetPeakMeters(card_->Meters());
    EXPECT_EQ(select_->Button(0)->Level(0), -9);
}

// Cards with 1 and with 4 output busses.
INSTANTIATE_TEST_SUITE_P(OutputBusses, SmallCardTest, testing::Values(1, 4));
