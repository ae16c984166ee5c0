/*
 * Builds the console's main window for one card and keeps it in step with the shown bus pair and
 * the digital mode. SetupCard takes ownership of the card list, publishes a bitmap stash, opens
 * the mixer and binds the capabilities. It then lays out from left to right at a running x: group
 * frames, input strips, playback strips, buttons, then the master, bus-select and mode panels.
 * SelectBus and SetDigitalModeLayout use those panels, so they need that sequence done first. The
 * destructor frees the panels and the stash before the card list.
 */
#include "window/console_form.h"

#include <algorithm>
#include <initializer_list>

#include "bitmaps/bmp_stash.h"
#include "mixer/fader.h"
#include "strips/card_features.h"
#include "strips/master_panel.h"
#include "strips/mode_panel.h"
#include "window/start_up.h"

namespace {

constexpr int StripWidth = 40;
// The gaps between the analog and the digital inputs, and around the playback strips.
constexpr int GroupGap = 2;
constexpr int SectionGap = 6;
// The group frames and labels under the strips.
constexpr int GroupTop = 533;
constexpr int GroupLabelTop = 534;
constexpr int GroupHeight = 18;
// The six digital inputs and outputs only the ADAT mode has.
constexpr int AdatOnlyChannels = 6;
// The distance the ADAT switch shifts everything to its right: 6 × 40 = 240 pixels.
constexpr int AdatShift = AdatOnlyChannels * StripWidth;

// The frame of a group of strips, below them.
TBevel* GroupBevel(TConsoleForm* form, int left, int width)
{
    auto* bevel = new TBevel(form);
    bevel->SetParent(form);
    bevel->SetTop(GroupTop);
    bevel->SetLeft(left);
    bevel->SetHeight(GroupHeight);
    bevel->SetWidth(width);
    bevel->SetShape(TBevelShape::bsBox);
    return bevel;
}

void CentreLabel(TLabel* label, const TBevel* bevel)
{
    // Halves the spare width with a shift: a 100-wide bevel at 40 with a 30-wide label puts the
    // label at 40 + 35 = 75.
    label->SetLeft(bevel->Left() + ((bevel->Width() - label->Width()) >> 1));
    label->SetTop(GroupLabelTop);
}

}  // namespace

TConsoleForm::TConsoleForm(TComponent* owner) : TForm(owner)
{
    CreateDesign();
    SetLeft(20);
    SetTop(20);
    SetControlStyle(ControlStyle() << csOpaque);
    ShutdownMessage = RegisterWindowMessageA("Zavo Korvane3 shutdown");
}

TConsoleForm::~TConsoleForm()
{
    // BmpStash is cleared only when this form built a stash, so a failed setup before the stash
    // leaves the global alone.
    FMasterPanel.reset();
    FBusSelectPanel.reset();
    FModePanel.reset();
    if (FStash) {
        FStash.reset();
        BmpStash = nullptr;
    }
    // The list closes the card's mixer and the card; the strips touch no
    // control when they go, and the controls go with the form.
    FCardList.reset();
}

// Strips are capped at CONSOLE_STRIPS, whatever the card reports.
int TConsoleForm::InputStrips() const { return std::min<int>(Caps->InputBusses, CONSOLE_STRIPS); }

bool TConsoleForm::HasInputStrip(int input) const
{
    // An input has a strip only within that cap and when the card does not flag it absent.
    return input >= 0 && input < InputStrips() && (Caps->InputFlags[input] & INPUT_FLAG_ABSENT) == 0;
}

int TConsoleForm::PlaybackStrips() const
{
    // Without virtual outputs there are exactly two playback strips.
    return Caps->VirtualOutputs != 0 ? std::min<int>(Caps->OutputPipes, CONSOLE_STRIPS) : 2;
}

bool TConsoleForm::SetupCard(CDaveror* card, CDaverorList* list)
{
    DisplayedBus = 0;
    FCard = card;
    FCardList.reset(list);
    // Ownership of the list and the stash is taken before the mixer opens. A failed open returns
    // false with both held, and the destructor frees them.
    Meters = &card->Meters();

    FStash = std::make_unique<CBmpStash>();
    BmpStash = FStash.get();

    FCard->Open();
    if (FCard->OpenMixer() != 0) {
        Application->MessageBox("The driver could not allocate memory for the console.", ErrorCaption, MB_OK);
        return false;
    }
    BindCapabilities();
    BusCount = static_cast<WORD>(std::min<int>(Caps->OutputBusses, CONSOLE_STRIPS));

    // Virtual outputs with more than 18 playback and input channels switch to the wide layout,
    // which is fixed at 596 high, sizeable and scrolling. For example, 16 pipes and 4 inputs make
    // 20.
    if (Caps->VirtualOutputs != 0 && Caps->OutputPipes + Caps->InputBusses > 18) {
        WideLayout = 1;
        Constraints().MaxHeight = 596;
        Constraints().MinHeight = 596;
        Constraints().MaxWidth = Screen->DesktopWidth();
        SetBorderStyle(TFormBorderStyle::bsSizeable);
        SetAutoScroll(true);
    } else {
        WideLayout = 0;
    }

    LayOutGroups();
    // Each builder returns the x after its strips. The panels start six pixels past the x at which
    // the buttons' column ends.
    int x = BuildInputStrips() + SectionGap;
    x = BuildPlaybackStrips(x);
    PlaceButtons(x);
    x += SectionGap;
    if (WideLayout)
        SetWidth(Screen->DesktopWidth() * 4 / 5);
    else
        SetClientWidth(x + 124);

    FMasterPanel = std::make_unique<CMasterPanel>(x, this, FCard, *Caps);
    FBusSelectPanel = std::make_unique<CBusSelectPanel>(x, this, *Caps);
    FModePanel = std::make_unique<CModePanel>();
    FModePanel->Setup(FCard, x);
    SetDigitalModeLayout(FModePanel->DigitalMode());

    // RestoreWindowState may change this position, and it is set again after Show.
    int left = Left();
    int top = Top();
    RestoreWindowState(left, top);

    // Without auto-load the name is cleared, so the caption and the F key never name a session
    // that was not read.
    if (AutoLoadSession && !SessionName.empty())
        ReadSession(SessionName);
    else
        SessionName.clear();

    if (AlwaysOnTop) SetFormStyle(fsStayOnTop);
    if (WideLayout) SetHeight(Constraints().MaxHeight);

    MeterTimer->SetEnabled(true);
    Show();
    SetLeft(left);
    SetTop(top);
    SetActiveControl(FMasterPanel->Fader(0));
    return true;
}

void TConsoleForm::LayOutGroups()
{
    // Only the strips built count, and the analog group's width is 0 while it is hidden.
    const int inputs = InputStrips();
    const int analog = std::min<int>(Caps->AnalogInputBusses, inputs);
    // With no inputs, or an absent first input, the analog group is hidden and AnalogInBevel stays
    // null. The digital group then starts at 0 + 2.
    if (Caps->InputBusses == 0 || (Caps->InputFlags[0] & INPUT_FLAG_ABSENT) != 0) {
        AnalogInLabel->Hide();
    } else {
        AnalogInBevel = GroupBevel(this, 0, analog * StripWidth);
        CentreLabel(AnalogInLabel, AnalogInBevel);
    }

    int g = 0;
    // When every input is analog there is no digital group, and g stays 0.
    if (Caps->InputBusses == Caps->AnalogInputBusses) {
        DigitalInLabel->Hide();
    } else {
        const int analogWidth = AnalogInBevel != nullptr ? AnalogInBevel->Width() : 0;
        DigitalInBevel = GroupBevel(this, analogWidth + GroupGap, std::max(inputs - analog, 0) * StripWidth);
        CentreLabel(DigitalInLabel, DigitalInBevel);
        g = GroupGap;
    }

    // Absent inputs count here as if they had strips.
    const int playbackLeft = g + SectionGap + (AnalogInLabel->Visible() ? inputs * StripWidth : 0);
    const int playbackWidth = Caps->VirtualOutputs != 0 ? PlaybackStrips() * StripWidth : 2 * StripWidth;
    PlaybackBevel = GroupBevel(this, playbackLeft, playbackWidth);
    if (Caps->VirtualOutputs != 0) PipeOutLabel->SetText("Virtual out");
    CentreLabel(PipeOutLabel, PlaybackBevel);
}

int TConsoleForm::BuildInputStrips()
{
    int x = 0;
    for (int i = 0; i < InputStrips(); ++i) {
        if (!HasInputStrip(i)) continue;
        // The 2-pixel gap goes before the first digital input, as in LayOutGroups; absent inputs
        // take no width here.
        if (i == Caps->AnalogInputBusses) x += GroupGap;
        InStrips[i].Init(this, x, FCard, static_cast<WORD>(i), *Caps);
        x += StripWidth;
    }
    // Only pairs of two strips: a strip without its partner stays unganged.
    for (int i = 0; i + 1 < InputStrips(); i += 2) {
        if (!HasInputStrip(i) || !HasInputStrip(i + 1)) continue;
        InStrips[i].Link(InStrips[i + 1]);
        InStrips[i + 1].Link(InStrips[i]);
    }
    return x;
}

int TConsoleForm::BuildPlaybackStrips(int x)
{
    const DWORD virtualOutputs = Caps->VirtualOutputs != 0 ? 1 : 0;
    for (int j = 0; j < PlaybackStrips(); ++j) {
        OutStrips[j].Init(this, x, FCard, virtualOutputs, static_cast<WORD>(j), *Caps);
        x += StripWidth;
    }
    for (int j = 0; j + 1 < PlaybackStrips(); j += 2) {
        OutStrips[j].Link(OutStrips[j + 1]);
        OutStrips[j + 1].Link(OutStrips[j]);
    }
    return x;
}

void TConsoleForm::PlaceButtons(int x)
{
    const int width = SettingsButton->Width();
    // Centres the buttons in an 80-pixel column ending at x: with a 60-wide button, left is x − 60
    // − 10.
    const int left = x - width - (80 - width) / 2;
    SettingsButton->SetLeft(left);
    LoadButton->SetLeft(left);
    SaveButton->SetLeft(left + LoadButton->Width());
}

void TConsoleForm::BindCapabilities()
{
    Caps = &FCard->Caps();
    UpdateCaption();
}

void TConsoleForm::UpdateCaption()
{
    std::string text = Format("%s Console", FCard->GetCardName());
    if (!SessionName.empty()) {
        // The file's base name: its folder first, then its extension.
        std::string name = SessionName;
        // A session at sets\live.mix gives "live" in the caption.
        if (const auto slash = name.find_last_of("/\\"); slash != std::string::npos) name.erase(0, slash + 1);
        if (const auto dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
        text += " - " + name;
    }
    SetText(text);
    Application->SetTitle(text);
}

void TConsoleForm::SelectBus(int bus, bool force)
{
    // Only even busses below BusCount are pairs, so 3 or a bus past the count is ignored. The pair
    // already shown is applied again only when forced.
    if (bus < 0 || bus % 2 != 0 || bus >= BusCount) return;
    if (!force && bus == DisplayedBus) return;
    const auto pair = static_cast<WORD>(bus);
    for (int i = 0; i < InputStrips(); ++i)
        if (HasInputStrip(i)) InStrips[i].SetBus(pair);
    if (Caps->VirtualOutputs != 0) {
        for (int j = 0; j < PlaybackStrips(); ++j)
            OutStrips[j].SetBus(pair);
    } else {
        // Without virtual outputs, the two playback strips show the pair's two busses, bus and bus
        // + 1.
        OutStrips[0].SetBus(pair);
        OutStrips[1].SetBus(static_cast<WORD>(pair + 1));
    }
    FMasterPanel->SelectBus(pair);
    FBusSelectPanel->SelectBus(pair);
    DisplayedBus = pair;
}

void TConsoleForm::SetDigitalModeLayout(int mode)
{
    if (!HasDigitalModeSwitch(*Caps)) return;
    // Both S/PDIF modes share one layout, so switching between them changes nothing.
    if (mode == DIGITAL_MODE_SPDIF_OPTICAL) mode = DIGITAL_MODE_SPDIF_RCA;
    if (mode == DigitalLayoutMode) return;
    DigitalLayoutMode = mode;
    // The wide window keeps every digital strip and pair.
    if (WideLayout) return;

    const bool adat = mode == DIGITAL_MODE_ADAT;
    // A window not shown yet is not shown early by its re-layout.
    const bool shown = Visible();
    Hide();
    if (DigitalInBevel != nullptr) {
        if (adat) {
            SetControlStyle(ControlStyle() >> csOpaque);
            DigitalInBevel->SetWidth(8 * StripWidth);
            SetControlStyle(ControlStyle() << csOpaque);
        } else {
            DigitalInBevel->SetWidth(2 * StripWidth);
        }
    }
    // The first two digital inputs always stay; the ones after them show only in ADAT mode.
    for (int i = Caps->AnalogInputBusses + 2; i < InputStrips(); ++i)
        if (HasInputStrip(i)) InStrips[i].SetVisible(adat);
    if (DigitalInBevel != nullptr) CentreLabel(DigitalInLabel, DigitalInBevel);

    // Everything right of the digital inputs moves by d: +240 into ADAT, −240 out of it.
    const int d = adat ? AdatShift : -AdatShift;
    SetControlStyle(ControlStyle() >> csOpaque);
    const int playback = Caps->VirtualOutputs != 0 ? PlaybackStrips() : 2;
    for (int j = 0; j < playback; ++j)
        OutStrips[j].Shift(d);
    FBusSelectPanel->Shift(d);
    FMasterPanel->Shift(d);
    FModePanel->Shift(d);
    for (TControl* control : std::initializer_list<TControl*>{PlaybackBevel, SettingsButton, LoadButton, SaveButton,
                                                              PipeOutLabel})
        control->SetLeft(control->Left() + d);
    SetControlStyle(ControlStyle() << csOpaque);
    // The right edge stays put.
    SetWidth(Width() + d);
    SetLeft(Left() - d);

    const int busses = std::min<int>(Caps->OutputBusses, CONSOLE_STRIPS);
    // Leaving ADAT drops the six busses only it has, so 16 busses become 10. A shown pair at 10 or
    // above then falls back to pair 0.
    const int count = adat ? busses : std::max(busses - AdatOnlyChannels, 0);
    if (!adat) {
        // The pair shown must lie within the busses that stay.
        if (Caps->AnalogInputBusses < DisplayedBus) SelectBus(Caps->AnalogInputBusses, false);
        if (DisplayedBus >= count) SelectBus(0, false);
    }
    // BusCount changes only after the selections above, which still check against the old count.
    BusCount = static_cast<WORD>(count);
    FBusSelectPanel->SetBusCount(BusCount);
    if (shown) Show();
}

void TConsoleForm::SetAlwaysOnTop() { SetFormStyle(AlwaysOnTop ? fsStayOnTop : fsNormal); }

void TConsoleForm::FormKeyDown(TObject*, Word& Key, TShiftState)
{
    // GetKeyState is negative while Alt is held, so only Alt+F4 closes the window.
    if (Key == VK_F4 && GetKeyState(VK_MENU) < 0) {
        Close();
    } else if (Key == 'A') {
        AlwaysOnTop = !AlwaysOnTop;
        SetAlwaysOnTop();
    } else if (Key == 'F') {
        if (!SessionName.empty()) {
            const std::string caption = Caption();
            // The caption shows "saving" while WriteSession runs and returns to its old text
            // afterwards.
            SetText(caption + " - saving...");
            WriteSession(SessionName);
            SetText(caption);
        } else {
            SaveButtonClick(this);
        }
    } else if (Key >= VK_F1 && Key <= VK_F12) {
        // The focused control gets the reduced code, and ignores it.
        Key -= VK_F1;
        // F1 to F12 select pairs 0, 2, …, 22; SelectBus ignores any pair at or past BusCount.
        SelectBus(2 * Key, false);
    }
}

void TConsoleForm::AppEventsMessage(TMessage& Msg, HWND, bool& Handled)
{
    // Only the registered shutdown message is handled; every other message passes on.
    Handled = Msg.Msg == ShutdownMessage;
    if (Handled) Close();
}

void TConsoleForm::FormConstrainedResize(TObject*, int&, int& MinHeight, int&, int& MaxHeight)
{
    // Both height limits take the maximum, so the window cannot be resized vertically.
    MinHeight = Constraints().MaxHeight;
    MaxHeight = Constraints().MaxHeight;
}

void TConsoleForm::FormClose(TObject*, TCloseAction& Action)
{
    if (AutoSaveSession && !SessionName.empty()) WriteSession(SessionName);
    SaveWindowState();
    // caFree makes the form free itself once it is closed.
    Action = caFree;
}
