/*
 * Shows one card's wave devices as rows of channel pairs, one row per two pipes, at most WAVE_ROWS
 * on each side. The constructor turns the card's configuration record into Width and Mode values
 * in FRows, and link and mode clicks change those values. RecomputeWidths then rebuilds the widths
 * from the links, while RefreshDisplay and RefreshModeLabel redraw the rows from FRows. Shown
 * turns the rows back into a record. ApplyButtonClick sends that record with the card name and
 * buffer size, then passes the form to BringWaveConfigIntoEffect unless nothing changed and the
 * card already reports the configuration in effect.
 */
#include "dialogs/wave_config.h"

#include <algorithm>
#include <cstring>

#include "dialogs/wave_config_restart.h"
#include "window/card_restart.h"
#include "window/start_up.h"

namespace {

// Row i sits at 40 + 30·i, so row 2 starts at 100.
constexpr int FirstRowTop = 40;
constexpr int RowPitch = 30;
constexpr int HeaderTop = 15;
constexpr TColor WdmColour = static_cast<TColor>(0x846C00);
constexpr TColor NimbrelColour = static_cast<TColor>(0xC0A000);
constexpr TColor WidthColour = static_cast<TColor>(0x00FF00);
// Doubling from 64 to 8192 gives eight items: 64, 128, 256, 512, 1024, 2048, 4096 and 8192. Item
// 3, which is 512, is the fallback.
constexpr int SmallestBufferSize = 64;
constexpr int LargestBufferSize = 8192;
constexpr int DefaultBufferItem = 3;  // "512"

// One row per pipe pair, capped at WAVE_ROWS. For example, 10 pipes give 5 rows, 7 pipes give 3
// rows with the odd pipe left out, and 40 pipes are capped at WAVE_ROWS.
WORD RowsFor(WORD pipes) { return static_cast<WORD>(std::min(pipes / 2, WAVE_ROWS)); }

// AutoSize is off, so the label keeps the given box whatever its text.
TLabel* RowLabel(TComponent* owner, TWinControl* parent, int left, int top, int width, int height, TColor colour)
{
    auto* label = new TLabel(owner);
    label->SetAutoSize(false);
    label->SetParent(parent);
    label->SetBounds(left, top, width, height);
    label->SetAlignment(taCenter);
    label->SetColor(colour);
    return label;
}

// Every frame starts 20 high. RefreshDisplay later stretches the name frame over the rows its
// device spans.
TShape* Frame(TComponent* owner, TWinControl* parent, int left, int top, int width, TColor brush)
{
    auto* shape = new TShape(owner);
    shape->SetParent(parent);
    shape->SetBounds(left, top, width, 20);
    shape->Brush()->Color = brush;
    return shape;
}

void Header(TComponent* owner, TWinControl* parent, const char* caption, int left, int width)
{
    TLabel* label = RowLabel(owner, parent, left, HeaderTop, width, 20, clBtnFace);
    label->SetTransparent(true);
    label->SetText(caption);
}

// Letters, digits, space and the 22 characters a card name may hold; every
// other byte becomes '-'.
std::string SafeName(const std::string& name)
{
    static const char Allowed[] = "$%'-_@~`!{}()#&+,;=[].";
    std::string safe = name;
    for (char& c : safe) {
        const auto u = static_cast<unsigned char>(c);
        const bool kept = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == ' ' ||
                          (u != 0 && std::strchr(Allowed, u) != nullptr);
        if (!kept) c = '-';
    }
    return safe;
}

}  // namespace

TWaveConfig::TWaveConfig(TComponent* owner, CDaveror* card)
    : TForm(owner),
      FCard(card),
      FCaps(&card->Caps()),
      FOutputRows(RowsFor(card->Caps().OutputPipes)),
      FInputRows(RowsFor(card->Caps().InputPipes))
{
    // The design must exist first, because every later step uses its components.
    CreateDesign();
    // Changes the text, so Apply is enabled here; step 7 decides its state.
    CardName->SetText(FCard->GetCardName());

    // A request that fails leaves the record zeroed: no devices.
    WaveConfigRecord record{};
    FCard->GetWaveConfig(&record);

    // The outputs are built first, and both boxes take their height from the output row count.
    // With 8 output rows the height is 40 + 240 = 280, the buttons go to 280 + 49 + 10 = 339, and
    // the client height becomes 374, which is the designed size.
    BuildSide(true);
    const int height = FirstRowTop + RowPitch * FOutputRows;
    OutputsBox->SetHeight(height);
    InputsBox->SetHeight(height);
    const int buttonsTop = height + OutputsBox->Top() + 10;
    for (TButton* button : {ApplyButton, OkButton, CancelButton, HelpButton}) button->SetTop(buttonsTop);
    SetClientHeight(buttonsTop + ApplyButton->Height() + 10);
    BuildSide(false);

    for (bool output : {true, false}) {
        FillSide(output, output ? record.Outputs : record.Inputs, output ? record.OutputCount : record.InputCount);
        for (int i = 0; i < Rows(output); ++i) {
            WaveConfigRow& row = Row(output, i);
            // A link is restored wherever the row below has width 0, meaning it continues this
            // device. Row i + 1 exists whenever a link does.
            if (row.Link != nullptr && Row(output, i + 1).Width == 0) row.Link->SetLinked(true);
            RefreshModeLabel(row);
        }
        // This runs once per side, after every width of the side is known.
        RefreshDisplay(output);
    }

    for (int size = SmallestBufferSize; size <= LargestBufferSize; size *= 2)
        NmBufferSizeCombo->Items()->Add(Format("%d", size));
    DWORD bufferSize = 0;
    FCard->GetWaveBufferSize(&bufferSize);
    // The card's size is looked up as text. A size that is not listed, or a failed read that
    // leaves 0, selects 512.
    const int item = NmBufferSizeCombo->Items()->IndexOf(Format("%u", bufferSize));
    NmBufferSizeCombo->SetItemIndex(item >= 0 ? item : DefaultBufferItem);

    // Apply stays enabled unless the card reports that its configuration is already in effect.
    ApplyButton->SetEnabled((record.Flags & WAVE_CONFIG_IN_EFFECT) == 0);
}

TWaveConfig::~TWaveConfig() { FCard->CloseTransport(); }

void TWaveConfig::BuildSide(bool output)
{
    TGroupBox* box = output ? OutputsBox : InputsBox;
    if (FCard->CanLinkWaveDevices()) Header(this, box, "Link", 4, 30);
    Header(this, box, "Width", 160, 50);
    Header(this, box, "Mode", 210, 76);
    for (int i = 0; i < Rows(output); ++i) {
        BuildRow(output, i, FirstRowTop + RowPitch * i);
        Row(output, i).NameLabel->SetText(RowName(output, i));
    }
}

void TWaveConfig::BuildRow(bool output, int index, int top)
{
    TGroupBox* box = output ? OutputsBox : InputsBox;
    WaveConfigRow& row = Row(output, index);
    const TMouseMoveEvent linkHelp = HelpOver(&WaveHelp::Link);
    // No link is built on a side's last row or on cards that cannot link.
    if (index + 1 < Rows(output) && FCard->CanLinkWaveDevices()) {
        row.Link = new TWaveLink(this, index, output);
        row.Link->SetParent(box);
        row.Link->SetLeft(10);
        row.Link->SetTop(top + 14);
        row.Link->Tag = index;
        row.Link->OnClick = [this, link = row.Link](TObject*) { LinkClick(link); };
        row.Link->OnMouseMove = linkHelp;
    }
    row.NameFrame = Frame(this, box, 34, top, 130, clWhite);
    row.NameLabel = RowLabel(this, box, 46, top + 2, 106, 16, clWhite);
    row.NameLabel->OnMouseMove = HelpOver(&WaveHelp::Name);
    row.WidthFrame = Frame(this, box, 170, top, 30, clBlack);
    row.WidthLabel = RowLabel(this, box, 172, top + 2, 26, 16, clBlack);
    row.WidthLabel->Font()->SetColor(WidthColour);
    row.WidthLabel->Font()->SetStyle({fsBold});
    row.WidthLabel->OnMouseMove = HelpOver(&WaveHelp::Width);
    row.ModeFrame = Frame(this, box, 210, top, 76, WdmColour);
    row.ModeFrame->SetShape(stRoundRect);
    row.ModeLabel = RowLabel(this, box, 213, top + 3, 70, 14, WdmColour);
    row.ModeLabel->Font()->SetColor(clWhite);
    row.ModeLabel->SetText("WDM");
    row.ModeLabel->Tag = index;
    row.ModeLabel->OnClick = [this, output, index](TObject*) { ModeClick(output, index); };
    // On Windows 9x the mode help is the WDM-only text, matching ModeClick, which ignores clicks
    // there.
    const bool wdmOnly = PlatformVersion.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
    row.ModeLabel->OnMouseMove = HelpOver(wdmOnly ? &WaveHelp::ModeWdmOnly : &WaveHelp::Mode);
}

// p is the row's first pipe. For example, with 8 analog output pipes, row 5 has p = 10 and is
// named "Digital out 3-4".
std::string TWaveConfig::RowName(bool output, int index) const
{
    const int p = 2 * index;
    if (output) {
        if (FCaps->VirtualOutputs != 0) return Format("Virtual out %d-%d", p + 1, p + 2);
        if (p < FCaps->AnalogOutputPipes) return Format("Analog out %d-%d", p + 1, p + 2);
        const int d = p - FCaps->AnalogOutputPipes;
        return Format("Digital out %d-%d", d + 1, d + 2);
    }
    if ((FCaps->InputFlags[p] & INPUT_FLAG_ABSENT) != 0) return Format("Dummy in %d-%d", p + 1, p + 2);
    if (p < FCaps->AnalogInputPipes) return Format("Analog in %d-%d", p + 1, p + 2);
    const int d = p - FCaps->AnalogInputPipes;
    return Format("Digital in %d-%d", d + 1, d + 2);
}

// Entries past count are ignored, and rows after the last device keep their previous values. For
// example, with 4 rows and widths {3, 0, 8}: 3 becomes 2 and fills row 0, 0 becomes 2 and fills
// row 1, and 8 is cut to 4 over rows 2 and 3, with row 3 set to 0.
void TWaveConfig::FillSide(bool output, const WaveConfigEntry* entries, WORD count)
{
    // Records from the card driver may hold more entries than rows, and
    // widths of 0, odd or past the side's last row: each device gets at
    // least one row, its width is even, and it ends at the last row.
    const int rows = Rows(output);
    const int devices = std::min<int>(count, WAVE_CONFIG_ENTRIES);
    int r = 0;
    for (int e = 0; e < devices && r < rows; ++e) {
        const int width = std::max<int>(entries[e].Width, 2) & ~1;
        const int span = std::min(width / 2, rows - r);
        Row(output, r).Width = static_cast<WORD>(2 * span);
        Row(output, r).Mode = entries[e].Mode;
        for (int k = 1; k < span; ++k) Row(output, r + k).Width = 0;
        r += span;
    }
}

// Each set link joins its row to the row below. For example, with 3 rows and only row 0 linked,
// the widths become 4, 0 and 2.
void TWaveConfig::RecomputeWidths(bool output)
{
    const int rows = Rows(output);
    for (int r = 0; r < rows; ++r) {
        const int first = r;
        int width = 2;
        while (r + 1 < rows && Row(output, r).Link != nullptr && Row(output, r).Link->Linked()) {
            width += 2;
            Row(output, ++r).Width = 0;
        }
        Row(output, first).Width = static_cast<WORD>(width);
    }
}

// A row that continues a device hides all its controls. A starting row's name frame spans its
// device: width 4 gives 2·30 − 10 = 50.
void TWaveConfig::RefreshDisplay(bool output)
{
    for (int r = 0; r < Rows(output); ++r) {
        WaveConfigRow& row = Row(output, r);
        const bool starts = row.Width != 0;
        if (starts) {
            row.WidthLabel->SetText(Format("%d", row.Width));
            row.NameFrame->SetHeight(row.Width / 2 * RowPitch - 10);
        }
        for (TControl* control : {static_cast<TControl*>(row.WidthLabel), static_cast<TControl*>(row.WidthFrame),
                                  static_cast<TControl*>(row.NameFrame), static_cast<TControl*>(row.ModeFrame),
                                  static_cast<TControl*>(row.ModeLabel)})
            control->SetVisible(starts);
    }
}

// A mode other than WDM or Nimbrel leaves the label and frame unchanged.
void TWaveConfig::RefreshModeLabel(WaveConfigRow& row)
{
    TColor colour;
    if (row.Mode == WAVE_MODE_WDM) {
        row.ModeLabel->SetText("WDM");
        colour = WdmColour;
    } else if (row.Mode == WAVE_MODE_NIMBREL) {
        row.ModeLabel->SetText("Nimbrel");
        colour = NimbrelColour;
    } else {
        return;
    }
    row.ModeLabel->SetColor(colour);
    row.ModeFrame->Brush()->Color = colour;
    row.ModeFrame->Invalidate();
}

void TWaveConfig::LinkClick(TWaveLink* link)
{
    const bool output = link->Output();
    link->SetLinked(!link->Linked());
    WaveConfigRow& row = Row(output, link->Index());
    // Linking a Nimbrel row turns it to WDM.
    if (link->Linked() && row.Mode == WAVE_MODE_NIMBREL) {
        row.Mode = WAVE_MODE_WDM;
        RefreshModeLabel(row);
    }
    RecomputeWidths(output);
    RefreshDisplay(output);
    ApplyButton->SetEnabled(true);
}

void TWaveConfig::ModeClick(bool output, int index)
{
    // Clicks are ignored on Windows 9x, before Apply is enabled.
    if (PlatformVersion.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) return;
    ApplyButton->SetEnabled(true);
    WaveConfigRow& row = Row(output, index);
    if (row.Mode == WAVE_MODE_WDM) {
        // Switching to Nimbrel first clears this row's own link to the row below.
        if (row.Link != nullptr && row.Link->Linked()) {
            row.Link->SetLinked(false);
            RecomputeWidths(output);
            RefreshDisplay(output);
        }
        row.Mode = WAVE_MODE_NIMBREL;
    } else if (row.Mode == WAVE_MODE_NIMBREL) {
        row.Mode = WAVE_MODE_WDM;
    }
    RefreshModeLabel(row);
}

void TWaveConfig::NmBufferSizeComboChange(TObject*) { ApplyButton->SetEnabled(true); }

// Only rows with a nonzero width add an entry, in row order, so each side holds at most
// Rows(output) entries. For example, widths 4, 0, 2 give two entries, of width 4 and width 2.
WaveConfigRecord TWaveConfig::Shown() const
{
    WaveConfigRecord record{};
    for (bool output : {true, false}) {
        WaveConfigEntry* entries = output ? record.Outputs : record.Inputs;
        WORD& count = output ? record.OutputCount : record.InputCount;
        for (int r = 0; r < Rows(output); ++r) {
            const WaveConfigRow& row = FRows[(output ? 0 : WAVE_ROWS) + r];
            if (row.Width == 0) continue;
            entries[count++] = WaveConfigEntry{static_cast<BYTE>(row.Mode), static_cast<BYTE>(row.Width)};
        }
    }
    return record;
}

void TWaveConfig::ApplyButtonClick(TObject*)
{
    const int item = NmBufferSizeCombo->ItemIndex();
    // The selected buffer size is sent on every Apply, whether or not anything else changed.
    if (item >= 0) FCard->SetWaveBufferSize(static_cast<DWORD>(StrToInt(NmBufferSizeCombo->Items()->Strings(item))));

    WaveConfigRecord current{};
    FCard->GetWaveConfig(&current);
    WaveConfigRecord shown = Shown();
    const bool sameConfig = SameWaveConfig(current, shown);
    const std::string name = CardName->Text();
    const bool sameName = name == FCard->GetCardName();
    // The configuration and the name are sent together whenever either one differs from the
    // card's, and the name is sent through SafeName.
    if (!sameConfig || !sameName) {
        FCard->SetWaveConfig(&shown);
        FCard->SetCardName(SafeName(name).c_str());
    }
    // Only the case where nothing changed and the configuration is already in effect skips
    // bringing it into effect.
    if (sameConfig && sameName && (current.Flags & WAVE_CONFIG_IN_EFFECT) != 0) return;
    BringWaveConfigIntoEffect(*this);
}

void TWaveConfig::OkButtonClick(TObject* Sender)
{
    // Applies first, then closes the dialog with mrOk.
    ApplyButtonClick(Sender);
    SetModalResult(mrOk);
}

void TWaveConfig::CancelButtonClick(TObject*) { SetModalResult(mrCancel); }
