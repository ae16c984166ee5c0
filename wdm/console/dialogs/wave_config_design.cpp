// The form of the wave-device configuration dialog as it was designed: the
// name and buffer-size row in two frames across the top, the two sides'
// group boxes, the buttons and the hidden help memo. The rows are built in
// code for the card.
#include "dialogs/wave_config.h"

namespace {

constexpr int SideWidth = 296;
// The left side starts at 5 and is 296 wide, so the right side at 309 leaves an 8-pixel gap.
constexpr int RightSide = 309;
constexpr int BoxesTop = 49;

// Creates the control owned by and parented to the form, then places it at the given bounds.
template <class Control>
Control* Designed(TWaveConfig* form, int left, int top, int width, int height)
{
    auto* control = new Control(form);
    control->SetParent(form);
    control->SetBounds(left, top, width, height);
    return control;
}

// Only the position is set, so the label keeps its own size.
TLabel* Label(TWaveConfig* form, const char* caption, int left, int top)
{
    auto* label = new TLabel(form);
    label->SetParent(form);
    label->SetLeft(left);
    label->SetTop(top);
    label->SetText(caption);
    return label;
}

TGroupBox* SideBox(TWaveConfig* form, const char* caption, int left)
{
    // 280 is the designed height; the constructor resets it from the card's output rows.
    auto* box = Designed<TGroupBox>(form, left, BoxesTop, SideWidth, 280);
    box->SetText(caption);
    return box;
}

TButton* Button(TWaveConfig* form, const char* caption, int left)
{
    // 339 is the designed top; the constructor moves the buttons below the boxes.
    auto* button = Designed<TButton>(form, left, 339, 80, 25);
    button->SetText(caption);
    return button;
}

}  // namespace

// Must run before anything touches a component; the constructor calls it first.
void TWaveConfig::CreateDesign()
{
    SetText("Wave device configuration");
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetPosition(poOwnerFormCenter);
    SetScaled(false);
    SetClientWidth(610);
    SetClientHeight(374);

    Bevel1 = Designed<TBevel>(this, 5, 5, SideWidth, 36);
    Bevel2 = Designed<TBevel>(this, RightSide, 5, SideWidth, 36);
    Label2 = Label(this, "Device name", 16, 16);
    CardName = Designed<TEdit>(this, 100, 12, 130, 21);
    // A name holds at most 10 characters.
    CardName->SetMaxLength(10);
    CardName->Font()->SetName("Arial");
    NmBufferSizeLabel = Label(this, "Nimbrel buffer size:", 320, 16);
    NmBufferSizeCombo = Designed<TComboBox>(this, 436, 12, 80, 21);
    // A drop-down list allows only the listed sizes, so the selected text always parses as a
    // number.
    NmBufferSizeCombo->SetStyle(TComboBoxStyle::csDropDownList);
    Label3 = Label(this, "samples", 524, 16);

    OutputsBox = SideBox(this, "Outputs", 5);
    InputsBox = SideBox(this, "Inputs", RightSide);

    HelpButton = Button(this, "&Show help", 5);
    HelpButton->SetWidth(90);
    ApplyButton = Button(this, "&Apply", 345);
    // Enter applies, and Escape cancels.
    ApplyButton->SetDefault(true);
    OkButton = Button(this, "&OK", 432);
    CancelButton = Button(this, "&Cancel", 519);
    CancelButton->SetCancel(true);

    HelpMemo = new TMemo(this);
    HelpMemo->SetParent(this);
    HelpMemo->SetHeight(62);
    HelpMemo->SetAlign(alBottom);
    HelpMemo->SetReadOnly(true);
    // The memo stays hidden until help is asked for, docked along the bottom.
    HelpMemo->SetVisible(false);

    // The designed events.
    OnActivate = [this](TObject* Sender) { FormActivate(Sender); };
    OnMouseMove = [this](TObject* Sender, TShiftState Shift, int X, int Y) { FormMouseMove(Sender, Shift, X, Y); };
    // The group boxes share the form's mouse-move handler.
    OutputsBox->OnMouseMove = OnMouseMove;
    InputsBox->OnMouseMove = OnMouseMove;
    CardName->OnMouseMove = [this](TObject* Sender, TShiftState Shift, int X, int Y) {
        CardNameMouseMove(Sender, Shift, X, Y);
    };
    NmBufferSizeLabel->OnMouseMove = [this](TObject* Sender, TShiftState Shift, int X, int Y) {
        NmBufferSizeLabelMouseMove(Sender, Shift, X, Y);
    };
    NmBufferSizeCombo->OnChange = [this](TObject* Sender) { NmBufferSizeComboChange(Sender); };
    // Editing the name enables Apply through the same handler as the combo. For the same reason,
    // setting the name's text in the constructor enables Apply.
    CardName->OnChange = NmBufferSizeCombo->OnChange;
    ApplyButton->OnClick = [this](TObject* Sender) { ApplyButtonClick(Sender); };
    OkButton->OnClick = [this](TObject* Sender) { OkButtonClick(Sender); };
    CancelButton->OnClick = [this](TObject* Sender) { CancelButtonClick(Sender); };
    HelpButton->OnClick = [this](TObject* Sender) { HelpButtonClick(Sender); };
}
