/*
 * Mute toggles whose down state means muted. A click sends the new state to the card through the
 * virtual SetMuteDriver, and each subclass maps that call to its own card operation by its own
 * indices. When a partner is set and the gang reports ganged, the same state is copied to the
 * partner. FReentry is 0 while a button is being set by its partner or refreshed, so no copy is
 * made from inside a copy.
 */
#include "mixer/mute.h"

#include "bitmaps/bmp_stash.h"

TMute::TMute(TComponent* owner) : TSpeedButton(owner)
{
    SetBounds(10, 285, 20, 20);
    SetGlyph(BmpStash->GetBitmap(TINY_M_BMP));
    // With AllowAllUp the button may be up with nothing in its group down, so a second click
    // releases it.
    SetGroupIndex(TakeButtonGroup());
    SetAllowAllUp(true);
    SetMargin(-1);
}

void TMute::SetMuteDriver(int) {}
int TMute::GetMuteDriver() { return 1; }

void TMute::BindClickHandler()
{
    OnClick = [this](TObject* Sender) { MuteClick(Sender); };
}

void TMute::MuteClick(TObject*)
{
    const int muted = Down() ? 1 : 0;
    SetMuteDriver(muted);
    // Only a click made while FReentry is 1 reaches the partner. The partner's FReentry is held at
    // 0 during the copy, so a click from it would not copy back to this button.
    if (FPartner != nullptr && IsGanged(FGang) && FReentry == 1) {
        FPartner->FReentry = 0;
        FPartner->SetDown(Down());  // fires no click
        FPartner->SetMuteDriver(muted);
        FPartner->FReentry = 1;
    }
}

void TMute::UpdateFromDriver()
{
    // FReentry is 0 during the refresh, so a MuteClick reached from SetDown would copy nothing to
    // the partner.
    FReentry = 0;
    SetDown(GetMuteDriver() != 0);
    FReentry = 1;
}

TMonitorMute::TMonitorMute(TComponent* owner) : TMute(owner) {}

void TMonitorMute::SetMuteDriver(int value) { Card()->SetMonitorMute(FInput, FOutputBus, static_cast<DWORD>(value)); }

int TMonitorMute::GetMuteDriver()
{
    DWORD mute = 0;
    Card()->GetMonitorMute(FInput, FOutputBus, &mute);
    return static_cast<int>(mute);
}

TPipeOutMute::TPipeOutMute(TComponent* owner) : TMute(owner) {}

void TPipeOutMute::SetMuteDriver(int value) { Card()->SetPipeMute(FPipe, FOutputBus, static_cast<DWORD>(value)); }

int TPipeOutMute::GetMuteDriver()
{
    DWORD mute = 0;
    Card()->GetPipeMute(FPipe, FOutputBus, &mute);
    return static_cast<int>(mute);
}

// Sits lower than the route mutes, which keep the base's top of 285.
TBusOutMute::TBusOutMute(TComponent* owner) : TMute(owner) { SetTop(316); }

void TBusOutMute::SetMuteDriver(int value) { Card()->SetBusOutMute(FBus, static_cast<DWORD>(value)); }

int TBusOutMute::GetMuteDriver()
{
    DWORD mute = 0;
    Card()->GetBusOutMute(FBus, &mute);
    return static_cast<int>(mute);
}
