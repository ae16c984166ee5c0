// Bringing a sent wave configuration into effect from the wave dialog: the
// card in use, the user's choice in the confirmation dialog, the restart of
// the card driver with the dialog's buttons held meanwhile, the reboot offer
// on Windows 95/98/Me, and the meter timer ticking through every nested
// dialog and box.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "dialog_fixture.h"
#include "mixer/peak_meter.h"

namespace {

// The one box text expected whenever Apply ends without a restart because the card is in use or
// refuses the restart. The refused-restart test expects this same text.
const char* const InUse =
    "Zavo24 8x8 is either in use or turned off; your changes will take effect when you restart your computer";
// The Yes/No question shown on Windows 9x in place of the confirmation dialog and the in-use test.
const char* const Reboot =
    "Your changes will not take effect until you restart your computer.  Would you like to restart now?";

// SetUp opens the card and records its mixer cookie before any test step runs. Restarted compares
// against that cookie, so a new cookie afterwards means a new mixer session, that is, a restarted
// driver.
class WaveRestart : public DialogTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Open());
        cookie_ = card_->GetMixerCookie();
    }
    TWaveConfig& Make()
    {
        // dialog_ owns the dialog, so it outlives ChangeAndApply and later checks can inspect its
        // buttons. Replacing it destroys the previous dialog, whose destructor closes the card's
        // transport.
        dialog_ = std::make_unique<TWaveConfig>(form_, card_);
        return *dialog_;
    }
    // A changed configuration: the first two output pairs linked into one WDM device.
    void ChangeAndApply()
    {
        TWaveConfig& d = Make();
        d.Show();
        // Linking output row 0 to row 1 makes RecomputeWidths give row 0 a width of 2 + 2 = 4. The
        // assert confirms that the shown configuration differs from the card's, so Apply sends it
        // and goes on to bring it into effect.
        Click(*d.Row(true, 0).Link);
        ASSERT_EQ(d.Row(true, 0).Width, 4);
        Click(*d.ApplyButton);
    }
    bool Restarted() { return card_->GetMixerCookie() != cookie_; }
    // All four buttons must share one enabled state. Streaming the caption makes a failure name
    // the button.
    void ExpectButtons(TWaveConfig& d, const char* okCaption, bool enabled)
    {
        EXPECT_EQ(d.OkButton->Caption(), okCaption);
        for (TButton* b : {d.OkButton, d.ApplyButton, d.CancelButton, d.HelpButton})
            EXPECT_EQ(b->Enabled(), enabled) << b->Caption();
    }
    // The console's first input meter, after a tick, shows `dB`.
    void ExpectMeterFollows(int dB)
    {
        // Each test uses its own dB value, so a passing check proves that this particular tick
        // reached the meter and not an earlier one.
        Hooks().SetMeterLevel(machine::MeterGroup::Input, 0, Db(dB));
        Tick();
        EXPECT_EQ(form_->InStrips[0].Meter()->Level(), dB);
    }
    std::unique_ptr<TWaveConfig> dialog_;
    DWORD cookie_ = 0;
};

TEST_F(WaveRestart, ACardInUseIsNotRestartedAndTheUserIsTold)
{
    // The held pipes make the card count as in use, so Apply shows the in-use box instead of
    // restarting.
    Hooks().HoldPipes(0, 0, 2);
    ChangeAndApply();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{InUse}));
    EXPECT_EQ(desktop().Boxes()[0].caption, "Korvane3");
    EXPECT_FALSE(Restarted());
    // The configuration is stored for the next restart but not marked in effect.
    EXPECT_FALSE(Hooks().Settings().waveConfigInEffect) << "sent, for the next restart";
    ExpectButtons(*dialog_, "&OK", true);
}

// A media player plays on the card's first pair, in a program of its own: the card is in
// use, and the user is told so without being asked anything.
TEST_F(WaveRestart, ACardAnotherProgramPlaysOnIsInUse)
{
    // posix_spawn takes argv as non-const char*, so every argument lives in its own writable
    // array. The player plays on device 0 for 60 seconds.
    char program[] = ZAVO_WAVE_CLIENT_PATH;
    char driverOption[] = "--driver", driver[] = ZAVO_WAVE_DRIVER_PATH, play[] = "play", device[] = "0",
         seconds[] = "60";
    char* arguments[] = {program, driverOption, driver, play, device, seconds, nullptr};
    pid_t player = 0;
    ASSERT_EQ(posix_spawn(&player, program, nullptr, nullptr, arguments, environ), 0);
    // The player counts as having opened its device once any transport reports a reservation.
    const auto reserved = [this] {
        for (const machine::TransportInfo& transport : Hooks().Transports())
            if (!transport.reservations.empty()) return true;
        return false;
    };
    // Polls every 5 ms for up to 10 s. The final assert checks again, so a timeout fails with a
    // message instead of applying too early.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!reserved() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(reserved()) << "the player did not open its device";

    ChangeAndApply();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{InUse}));
    EXPECT_FALSE(Restarted());
    ::kill(player, SIGKILL);
    ::waitpid(player, nullptr, 0);
}

TEST_F(WaveRestart, WaitingForTheComputersRestartSendsNothingMore)
{
    // The handler runs when the confirmation dialog opens. Apply-now starts checked and OK has no
    // modal result of its own, so it is the OK click that sets mrCancel once apply-later is
    // chosen.
    InConfirm([](TConfirmDriverRestart& c) {
        EXPECT_EQ(c.Caption(), "Wave configuration change");
        EXPECT_TRUE(c.ApplyNowRadio->Checked());
        EXPECT_TRUE(c.Label1->WordWrap());
        EXPECT_EQ(c.OkButton->ModalResult(), mrNone);
        Click(*c.ApplyLaterRadio);
        Click(*c.OkButton);
        EXPECT_EQ(c.ModalResult(), mrCancel);
    });
    ChangeAndApply();
    // With apply-later chosen, nothing is sent after the in-use test, so its transport close stays
    // the last logged request.
    const auto log = Hooks().Log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().code, IOCTL_CLOSE_TRANSPORT) << "the in-use test's last request";
    EXPECT_FALSE(Restarted());
    EXPECT_FALSE(Hooks().Settings().waveConfigInEffect);
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(WaveRestart, ClosingTheConfirmationOtherwiseIsNoUpdate)
{
    InConfirm([](TConfirmDriverRestart& c) { gui::CloseBox(c); });
    ChangeAndApply();
    EXPECT_FALSE(Restarted());
}

TEST_F(WaveRestart, UpdateNowRestartsTheCardDriverWithTheNewConfiguration)
{
    // Enter triggers the default button with apply-now still checked, which restarts the driver.
    InConfirm([](TConfirmDriverRestart& c) { gui::PressKey(c, VK_RETURN); });
    ChangeAndApply();
    EXPECT_TRUE(Restarted());
    EXPECT_TRUE(BoxTexts().empty());
    const auto settings = Hooks().Settings();
    EXPECT_TRUE(settings.waveConfigInEffect);
    // Output 0 now holds the linked device from ChangeAndApply: WDM with a width of 4. The
    // effective and stored configurations are equal.
    EXPECT_EQ(settings.effectiveWaveConfig.outputs[0].mode, WAVE_MODE_WDM);
    EXPECT_EQ(settings.effectiveWaveConfig.outputs[0].width, 4);
    EXPECT_EQ(settings.effectiveWaveConfig, settings.storedWaveConfig);
    EXPECT_EQ(Hooks().MixerSessions(), 1u);
    ExpectButtons(*dialog_, "&OK", true);
    ExpectMeterFollows(-9);
}

TEST_F(WaveRestart, ARefusedRestartHoldsTheButtonsWhileTheBoxIsUpAndGivesThemBack)
{
    // The refused restart makes the in-use box appear. SetWhileOpen runs while that box is up, and
    // shows the buttons held and the card closed only during that time.
    Hooks().RefuseRestart(true);
    InConfirm([](TConfirmDriverRestart& c) { Click(*c.OkButton); });
    bool looked = false;
    desktop().SetWhileOpen([&] {
        looked = true;
        ExpectButtons(*dialog_, "Hang on...", false);
        EXPECT_EQ(card_->IsOpen(), 0) << "closed for the restart";
    });
    ChangeAndApply();
    EXPECT_TRUE(looked);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{InUse}));
    ExpectButtons(*dialog_, "&OK", true);
    EXPECT_EQ(card_->IsOpen(), 1);
    EXPECT_EQ(Hooks().MixerSessions(), 1u);
    ExpectMeterFollows(-15);
}

TEST_F(WaveRestart, OnWindows9xYesAsksForARebootAndTheConsoleCarriesOnWhenNoneComes)
{
    OnWindows9x();
    // The queued IDYES answers the reboot box. The desktop records the exit request but never
    // reboots, so the console carries on.
    desktop().QueueAnswers({IDYES});
    ChangeAndApply();
    ASSERT_EQ(BoxTexts(), (std::vector<std::string>{Reboot}));
    EXPECT_EQ(desktop().Boxes()[0].caption, "Wave configuration");
    // The low four bits of a message-box type select its button set.
    EXPECT_EQ(desktop().Boxes()[0].type & 0xF, MB_YESNO);
    ASSERT_EQ(desktop().ExitRequests().size(), 1u);
    EXPECT_EQ(desktop().ExitRequests()[0].flags, EWX_REBOOT);
    // On Windows 9x no transport is opened, so no in-use test is made before the reboot offer.
    EXPECT_EQ(Requests(IOCTL_OPEN_TRANSPORT), 0u) << "no in-use test";
    EXPECT_EQ(card_->IsOpen(), 1);
    EXPECT_EQ(Hooks().MixerSessions(), 1u);
    EXPECT_TRUE(Restarted()) << "a new mixer session";
    ExpectMeterFollows(-21);
}

TEST_F(WaveRestart, OnWindows9xNoDoesNothing)
{
    OnWindows9x();
    desktop().QueueAnswers({IDNO});
    ChangeAndApply();
    EXPECT_EQ(BoxTexts().size(), 1u);
    EXPECT_TRUE(desktop().ExitRequests().empty());
    EXPECT_FALSE(Restarted());
    EXPECT_EQ(card_->IsOpen(), 1);
}

TEST_F(WaveRestart, TheMeterTimerTicksInEveryNestedDialogAndBox)
{
    Hooks().RefuseRestart(true);
    std::vector<std::string> depths;
    // Runs while the refused restart's in-use box is up. Since the card is closed, the -40 level
    // set here never shows, and the meter stays at -5, the last level shown in the confirmation
    // dialog.
    desktop().SetWhileOpen([&] {
        depths.push_back("box");
        // The card is closed for the restart: ticks go on and show nothing new.
        Hooks().SetMeterLevel(machine::MeterGroup::Input, 0, Db(-40));
        Tick(3);
        EXPECT_EQ(form_->InStrips[0].Meter()->Level(), -5);
    });
    // Each handler is registered before the click that opens its dialog. depths records the order
    // in which they actually ran.
    InSettings([&](TSettingsDialog& s) {
        depths.push_back("settings");
        ExpectMeterFollows(-2);
        InWaveConfig([&](TWaveConfig& w) {
            depths.push_back("wave");
            ExpectMeterFollows(-3);
            InConfirm([&](TConfirmDriverRestart& c) {
                depths.push_back("confirm");
                ExpectMeterFollows(-5);
                Click(*c.OkButton);
            });
            // Toggling row 0 from WDM to Nimbrel changes the configuration, so Apply goes on to
            // the confirmation.
            Click(*w.Row(true, 0).ModeLabel);
            Click(*w.ApplyButton);
            ExpectMeterFollows(-7);
            Click(*w.CancelButton);
        });
        // The wave handler above runs once the dialog opened here appears; depths proves that it
        // did.
        Click(*s.AdvancedButton);
        Click(*s.CancelButton);
    });
    // This click starts the whole nested chain. The final check shows the meter still following
    // once every dialog has closed.
    Click(*form_->SettingsButton);
    EXPECT_EQ(depths, (std::vector<std::string>{"settings", "wave", "confirm", "box"}));
    ExpectMeterFollows(-11);
}

}  // namespace
