#include "mixer/nominal.h"

template <class TBase>
void TNominalButton<TBase>::SetCaption()
{
    // Any level other than 4 shows "-10", including an odd value read from the card.
    this->SetText(FNominal == 4 ? "+4" : "-10");
}

template <class TBase>
void TNominalButton<TBase>::NominalChange(TObject* Sender)
{
    // A click maps 4 to -10 and every other value to 4, so a stored 0 also becomes 4. Without a
    // sender the level is copied from this button's own partner, which is the clicker when the two
    // are linked both ways.
    if (Sender != nullptr) FNominal = FNominal == 4 ? -10 : 4;
    else if (FPartner != nullptr) FNominal = FPartner->FNominal;
    SetCaption();
    SetNominalDriver(FNominal);
    // A hidden partner stands for a bus without the switch: it takes nothing.
    if (FPartner != nullptr && FPartner->Visible() && IsGanged(FGang) && FReentry == 1) {
        // The partner's FReentry is 0 for the length of its call, so its own gang test fails and
        // it does not call back into this button.
        FPartner->FReentry = 0;
        FPartner->NominalChange(nullptr);
        FPartner->FReentry = 1;
    }
}

template <class TBase>
void TNominalButton<TBase>::UpdateFromDriver()
{
    // The level is stored unchecked, so the next click maps it by the rule above.
    FNominal = GetNominalDriver();
    SetCaption();
}

// These explicit instantiations match the extern declarations in the header, so both button kinds
// use these member definitions.
template class TNominalButton<TSpeedButton>;
template class TNominalButton<TButton>;

TNominalInputButton::TNominalInputButton(TComponent* owner) : TNominalButton<TSpeedButton>(owner)
{
    SetLeft(11);
    SetTop(45);
    SetHeight(14);
    SetWidth(18);
    Font()->SetName("Small Fonts");
    Font()->SetHeight(10);
    SetMargin(-1);
    // Shows "+4" from the initial FNominal until UpdateFromDriver reads the card.
    SetCaption();
}

void TNominalInputButton::SetNominalDriver(std::int32_t level) { Card()->SetInputNominal(Bus(), static_cast<DWORD>(level)); }

std::int32_t TNominalInputButton::GetNominalDriver()
{
    DWORD level = 0;
    Card()->GetInputNominal(Bus(), &level);
    return static_cast<std::int32_t>(level);
}

TNominalOutButton::TNominalOutButton(TComponent* owner) : TNominalButton<TButton>(owner)
{
    SetLeft(8);
    SetTop(290);
    SetHeight(20);
    SetWidth(24);
    SetCaption();
}

void TNominalOutButton::SetNominalDriver(std::int32_t level) { Card()->SetBusOutNominal(Bus(), static_cast<DWORD>(level)); }

std::int32_t TNominalOutButton::GetNominalDriver()
{
    DWORD level = 0;
    Card()->GetBusOutNominal(Bus(), &level);
    return static_cast<std::int32_t>(level);
}

TPhantomButton::TPhantomButton(TComponent* owner) : TSpeedButton(owner)
{
    SetBounds(20, 25, 40, 20);
    SetGroupIndex(TakeButtonGroup());
    SetAllowAllUp(true);
    SetText("+48v");
    SetMargin(-1);
}

// The button has already toggled, so Down() is the new state; 1 turns phantom power on.
void TPhantomButton::PhantomChange(TObject*) { FCard->SetPhantomPower(Down() ? 1 : 0); }

void TPhantomButton::UpdateFromDriver()
{
    DWORD on = 0;
    FCard->GetPhantomPower(&on);
    SetDown(on != 0);
}
