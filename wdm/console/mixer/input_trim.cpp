/*
 * TInputTrim ties an input trim knob to the card. Its readout's click opens the gain dialog, and
 * mouse presses set NotificationApplyFlag to 0 and releases set it back to 1. Each position change
 * runs TrimChange, which updates the readout, writes the card and moves a ganged partner.
 * FRefreshing keeps a refresh from resetting or moving the partner, and FReentry stops the partner
 * echoing the move back.
 */
#include "mixer/input_trim.h"

#include "mixer/fader_readout.h"
#include "mixer/gain_dialog.h"
#include "mixer/gang.h"
#include "mixer/key_state.h"
#include "mixer/notification_apply.h"

TInputTrim::TInputTrim(TWinControl* owner, TFaderReadout* readout, CDaveror* card, WORD input)
    : TKnob(owner), FReadout(readout), FCard(card), FInput(input)
{
    FReadout->SetTarget(this, [this] { ShowGainDialog(); });
    SetParent(owner);
    // Square at 20 whenever the knob is first sized: above the readout, not over it.
    SetBounds(10, 5, 20, 20);
    SetMax(50);
    SetMin(-50);
    BindChange();
    OnMouseDown = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
        TrimMouseDown(Sender, Button, Shift, X, Y);
    };
    OnMouseUp = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
        TrimMouseUp(Sender, Button, Shift, X, Y);
    };
    // OnChange is bound before this so that the position read from the card goes through
    // TrimChange.
    UpdateFromDriver();
}

void TInputTrim::BindChange()
{
    OnChange = [this](TObject* Sender) { TrimChange(Sender); };
}

void TInputTrim::TrimChange(TObject*)
{
    // Only a user change resets; a refresh with Ctrl held does not.
    const bool reset = !FRefreshing && KeyHeld(VK_CONTROL);
    if (reset) {
        // The knob fires through a copy, so the handler may unbind itself.
        OnChange = nullptr;
        SetPosition(0);
        BindChange();
    }
    // Positions are half dB. Position 7 shows "+3" and writes 896 (3.5 x 256), while position -3
    // shows "-2".
    const int d = Position() >> 1;  // whole dB toward minus infinity: -1 is -1
    FReadout->SetText(Format(d > 0 ? "+%d" : "%d", d));
    FCard->SetInputTrim(FInput, Position() * 128);
    // The partner moves by the same number of positions, or to 0 on a reset. Its FReentry of 0
    // keeps its own TrimChange from moving this knob back.
    if (!FRefreshing && FPartner != nullptr && IsGanged(FGang) && FReentry == 1) {
        FPartner->FReentry = 0;
        FPartner->SetPosition(reset ? 0 : FPartner->Position() + Position() - FLastPosition);
        FPartner->FReentry = 1;
    }
    FLastPosition = Position();
}

void TInputTrim::UpdateFromDriver()
{
    LONG trim = 0;
    FCard->GetInputTrim(FInput, &trim);
    FRefreshing = true;
    // The arithmetic shift rounds toward minus infinity: 900 gives 7, and -1 gives -1.
    SetPosition(trim >> 7);  // half dB toward minus infinity
    FRefreshing = false;
}

void TInputTrim::ShowGainDialog()
{
    // The dialog takes whole dB within -25 .. 25, and the result is doubled to a position: typing
    // 10 gives 20.
    const int r = RunGainDialog(Owner(), 25, -25, Position() >> 1);
    SetPosition(2 * r);
}

void TInputTrim::TrimMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int, int)
{
    if (Button != mbLeft) return;
    // Because Ctrl is held, a direct TrimChange resets the trim to 0 dB even when the knob does
    // not move.
    if (Shift.Contains(ssCtrl)) TrimChange(Sender);
    NotificationApplyFlag = 0;
}

void TInputTrim::TrimMouseUp(TObject*, TMouseButton Button, TShiftState, int, int)
{
    if (Button == mbLeft) NotificationApplyFlag = 1;
}
