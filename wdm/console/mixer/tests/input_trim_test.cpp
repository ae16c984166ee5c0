// The input trim: its size, its readout and card value, ganging by the
// change, Ctrl to 0 dB and refreshes that leave the partner alone.
#include "testing/console_fixture.h"

#include <algorithm>

namespace {

// Fixture whose BuildPair makes two ganged trims from known card values, with the log cleared so
// that Sent() holds only the test's own writes.
class InputTrimTest : public ConsoleTest {
protected:
    // Trims of inputs 0 and 1 at these card values, ganged.
    void BuildPair(LONG a, LONG b)
    {
        // The card values are set before AddTrim because a trim reads its value when it is
        // constructed. The cast carries a negative gain as its DWORD bit pattern.
        ExternalSet(CMD_SET_GAIN, 0, CHANNEL_BUS_IN, 0, static_cast<DWORD>(a));
        ExternalSet(CMD_SET_GAIN, 1, CHANNEL_BUS_IN, 0, static_cast<DWORD>(b));
        a_ = AddTrim(0, 0);
        b_ = AddTrim(40, 1);
        gang_ = AddGang(0);
        Link<TInputTrim>(a_, b_, gang_);
        // The form is shown before ClearLog, so any write-backs made on showing are left out of
        // Sent().
        ShowForm();
        ClearLog();
    }
    TInputTrim* a_ = nullptr;
    TInputTrim* b_ = nullptr;
    TGang* gang_ = nullptr;
};

TEST_F(InputTrimTest, ReadoutShowsHalvesRoundedDownAndTheCardTakesPositionTimes128)
{
    struct Case {
        int position;
        const char* shown;
        LONG sent;
    };
    TInputTrim* trim = AddTrim(0, 4);
    ClearLog();
    // The readout is the position halved and rounded down, and the card takes position times 128.
    // So 7 shows "+3" and sends 896, and -1 shows "-1" and sends -128.
    for (const Case c : {Case{7, "+3", 896}, Case{1, "0", 128}, Case{-1, "-1", -128}, Case{0, "0", 0},
                         Case{50, "+25", 6400}, Case{-50, "-25", -6400}}) {
        trim->SetPosition(c.position);
        EXPECT_EQ(trim->Readout()->Caption(), c.shown) << c.position;
        EXPECT_EQ(Hooks().Mixer().inputs[4].trim, c.sent) << c.position;
    }
    EXPECT_EQ(Sent().back(), InputTrim(4, -6400));
}

TEST_F(InputTrimTest, ConstructionReadsAndWritesBackRoundedDown)
{
    struct Case {
        LONG card;
        int position;
        LONG written;
    };
    // Reading rounds down: 200 / 128 = 1.56 gives position 1, written back as 128. -200 gives -2,
    // written back as -256.
    for (const Case c : {Case{200, 1, 128}, Case{-200, -2, -256}}) {
        ExternalSet(CMD_SET_GAIN, 2, CHANNEL_BUS_IN, 0, static_cast<DWORD>(c.card));
        ClearLog();
        TInputTrim* trim = AddTrim(0, 2);
        EXPECT_EQ(trim->Position(), c.position) << c.card;
        EXPECT_EQ(Sent(), Settings{InputTrim(2, c.written)}) << c.card;
        EXPECT_EQ(trim->Readout()->Target(), trim);
        EXPECT_EQ(trim->Min(), -50);
        EXPECT_EQ(trim->Max(), 50);
    }
}

TEST_F(InputTrimTest, GangedPartnerMovesByTheChangeWithinItsRange)
{
    // Card values of 10 * 128 and 20 * 128 give positions 10 and 20.
    BuildPair(10 * 128, 20 * 128);
    a_->SetPosition(14);
    EXPECT_EQ(b_->Position(), 24);
    EXPECT_EQ(Sent(), (Settings{InputTrim(0, 14 * 128), InputTrim(1, 24 * 128)}));
    // The gang is up while b moves to 48, so a stays at 14.
    gang_->SetDown(false);
    b_->SetPosition(48);
    gang_->SetDown(true);
    // b would move from 48 to 54 but stops at 50.
    a_->SetPosition(20);  // +6: the partner stops at 50
    EXPECT_EQ(b_->Position(), 50);
    EXPECT_EQ(Hooks().Mixer().inputs[1].trim, 50 * 128);
}

TEST_F(InputTrimTest, CtrlClickSetsBothToZero)
{
    BuildPair(10 * 128, -20 * 128);
    Hold(VK_CONTROL);
    PressOn(*a_, 10, 10);
    ReleaseOn(*a_, 10, 10);
    Hold(VK_CONTROL, false);
    EXPECT_EQ(a_->Position(), 0);
    EXPECT_EQ(b_->Position(), 0);
    EXPECT_EQ(b_->Readout()->Caption(), "0");
    const Settings sent = Sent();
    ASSERT_FALSE(sent.empty());
    for (const Setting& s : sent)
        EXPECT_EQ(s.value, 0) << s;
    // One press writes zero twice for the pressed trim, and the partner's zero is written as well.
    EXPECT_EQ(std::ranges::count(sent, InputTrim(0, 0)), 2) << "the knob's own press, then the trim's";
}

TEST_F(InputTrimTest, RefreshWritesBackButNeverResetsOrMovesThePartner)
{
    BuildPair(10 * 128, 20 * 128);
    // -7 * 128 - 100 = -996, and -996 / 128 = -7.78 rounds down to -8. That is written back as
    // -1024 and shown as -8 / 2 = -4.
    ExternalSet(CMD_SET_GAIN, 0, CHANNEL_BUS_IN, 0, static_cast<DWORD>(-7 * 128 - 100));
    ClearLog();
    Hold(VK_CONTROL);
    a_->UpdateFromDriver();
    Hold(VK_CONTROL, false);
    EXPECT_EQ(a_->Position(), -8);
    EXPECT_EQ(a_->Readout()->Caption(), "-4");
    EXPECT_EQ(Sent(), Settings{InputTrim(0, -8 * 128)});
    EXPECT_EQ(b_->Position(), 20);
    EXPECT_EQ(Hooks().Mixer().inputs[1].trim, 20 * 128);
    ClearLog();
    // a moves by +2 from its refreshed -8, so b goes from 20 to 22.
    a_->SetPosition(-6);  // the next change starts from the refreshed position
    EXPECT_EQ(b_->Position(), 22);
}

TEST_F(InputTrimTest, LeftButtonHoldsNotificationsOff)
{
    BuildPair(0, 0);
    PressOn(*a_, 10, 10);
    // The flag stays 0 while the left button is down and returns to 1 on release. The right button
    // leaves it alone.
    EXPECT_EQ(NotificationApplyFlag, 0);
    MoveOn(*a_, 14, 10);
    EXPECT_EQ(a_->Position(), 2);
    ReleaseOn(*a_, 14, 10);
    EXPECT_EQ(NotificationApplyFlag, 1);
    PressOn(*a_, 10, 10, mbRight);
    EXPECT_EQ(NotificationApplyFlag, 1);
    ReleaseOn(*a_, 10, 10, mbRight);
}

TEST_F(InputTrimTest, KeysAreTheKnobsInHalfDbSteps)
{
    BuildPair(0, 0);
    a_->SetFocus();
    struct Case {
        WORD key;
        int position;
    };
    // Each case starts from the position the previous one left: Up 0→1, PageUp 1→11, Down 11→10,
    // PageDown 10→0, Home to -50, End to 50.
    for (const Case c : {Case{VK_UP, 1}, Case{VK_PRIOR, 11}, Case{VK_DOWN, 10}, Case{VK_NEXT, 0},
                         Case{VK_HOME, -50}, Case{VK_END, 50}}) {
        Key(c.key);
        EXPECT_EQ(a_->Position(), c.position) << c.key;
    }
    EXPECT_EQ(a_->Readout()->Caption(), "+25");
}

// Square at 20 however the knob is first sized.
TEST_F(InputTrimTest, TwentyByTwentyOnAFormShownBeforeOrAfter)
{
    TInputTrim* before = AddTrim(0, 0);
    ShowForm();
    TInputTrim* after = AddTrim(40, 1);
    for (TInputTrim* trim : {before, after}) {
        EXPECT_EQ(trim->Width(), 20);
        EXPECT_EQ(trim->Height(), 20);
        EXPECT_EQ(trim->Top(), 5);
        EXPECT_EQ(trim->Radius(), 10);
        trim->SetPosition(-50);
        // The indicator points of a knob with radius 10 at the minimum, centre and maximum
        // positions.
        EXPECT_EQ(trim->IndicatorPoint(), Point(8, 13));
        trim->SetPosition(0);
        EXPECT_EQ(trim->IndicatorPoint(), Point(10, 6));
        trim->SetPosition(50);
        EXPECT_EQ(trim->IndicatorPoint(), Point(12, 13));
    }
    // Each knob sits 10 to the right of the x passed to AddTrim.
    EXPECT_EQ(before->Left(), 10);
    EXPECT_EQ(after->Left(), 50);
}

}  // namespace
