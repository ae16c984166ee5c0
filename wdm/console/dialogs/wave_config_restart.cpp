/*
 * BringWaveConfigIntoEffect picks how a sent wave configuration takes effect. On the
 * VER_PLATFORM_WIN32_WINDOWS platform it only offers a reboot. Elsewhere it stops with a message
 * when the card is in use, and otherwise asks for confirmation and finds the console form. It then
 * disables the dialog's buttons around RestartCard, handing it the in-use and late messages.
 */
#include "dialogs/wave_config_restart.h"

#include <memory>

#include "dialogs/confirm_restart.h"
#include "dialogs/wave_config.h"
#include "window/card_restart.h"
#include "window/console_form.h"
#include "window/start_up.h"

namespace {

// The %s takes the card name through Format. The same formatted text also goes to RestartCard.
const char* const InUseMessage =
    "%s is either in use or turned off; your changes will take effect when you restart your computer";
const char* const LateMessage =
    "The driver cannot be restarted right now; your changes will take effect when you restart your computer";

// The console window the dialog was opened from, through its owners.
TConsoleForm* ConsoleOf(TComponent* component)
{
    // The first owner up the chain that is a TConsoleForm wins. Otherwise the main form is tried,
    // and the result is null when that is not a console form either.
    for (; component != nullptr; component = component->Owner())
        if (auto* console = dynamic_cast<TConsoleForm*>(component)) return console;
    return dynamic_cast<TConsoleForm*>(Application->MainForm());
}

void RebootForConfig(CDaveror& card)
{
    const int answer = Application->MessageBox(
        "Your changes will not take effect until you restart your computer.  Would you like to restart now?",
        "Wave configuration", MB_YESNO);
    if (answer != IDYES) return;
    // The card is closed before the reboot request. ExitWindowsEx returns 0 when the request
    // fails.
    card.Close();
    // A restart that does not happen leaves the console running: on its card again.
    if (ExitWindowsEx(EWX_REBOOT, 0) == 0) {
        card.Open();
        card.OpenMixer();
    }
}

}  // namespace

void BringWaveConfigIntoEffect(TWaveConfig& dialog)
{
    CDaveror& card = *dialog.Card();
    // Windows 95/98/Me report this platform id; there, a reboot is the only route offered.
    if (PlatformVersion.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) {
        RebootForConfig(card);
        return;
    }
    const std::string inUse = Format(InUseMessage, card.GetCardName());
    if (IsCardInUse(card)) {
        Application->MessageBox(inUse, "Korvane3", MB_OK);
        return;
    }
    {
        // The confirmation form is destroyed when this block closes, before the restart starts.
        const auto confirm = std::make_unique<TConfirmDriverRestart>(&dialog);
        if (confirm->ShowModal() != mrOk) return;
    }
    TConsoleForm* console = ConsoleOf(&dialog);
    if (console == nullptr) return;

    // Every button is disabled so nothing can be clicked during the restart. OK's caption is saved
    // so that it can be restored afterwards, and Repaint draws the waiting state before
    // RestartCard runs.
    TButton* const buttons[] = {dialog.OkButton, dialog.ApplyButton, dialog.CancelButton, dialog.HelpButton};
    const std::string caption = dialog.OkButton->Caption();
    dialog.OkButton->SetText("Hang on...");
    for (TButton* button : buttons) button->SetEnabled(false);
    dialog.Repaint();

    RestartCard(*console, card, inUse, LateMessage);

    // The caption and buttons are restored on every path through RestartCard, since it returns
    // nothing here.
    dialog.OkButton->SetText(caption);
    for (TButton* button : buttons) button->SetEnabled(true);
}
