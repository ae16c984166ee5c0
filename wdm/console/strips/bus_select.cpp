/*
 * Draws and drives the buttons that pick an output-bus pair: each button is an image of the up or
 * down face with a caption and two small level meters, one per bus. The meters are painted by
 * copying rows from the meter-off and meter-on bitmaps, and a changed level repaints only the rows
 * that change. The panel lays the buttons out in rows, forwards meter records to them, marks the
 * selected pair down, shifts them sideways and hides the last pairs on demand; a click goes to the
 * parent through IBusSelectHost.
 */
#include "strips/bus_select.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "bitmaps/bmp_stash.h"

// Indexed by minus the level, 0 to 128, each entry is the number of rows from the top drawn from
// the meter-off bitmap; the rest down to row 24 come from the meter-on bitmap. For -20 the entry
// at index 20 is 12, so rows 0 to 11 are off and 12 to 23 on.
const std::int32_t TinyMeterRowTable[] = {
    1,  2,  3,  3,  4,  5,  5,  6,  6,  7,  8,  8,  9,  9,  10, 10,  // 0 to -15 dB
    11, 11, 11, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15, 15, 16,  // -16 to -31
    16, 16, 17, 17, 17, 17, 17, 18, 18, 18, 18, 18, 19, 19, 19, 19,  // -32 to -47
    19, 19, 19, 20, 20, 20, 20, 20, 20, 20, 20, 21, 21, 21, 21, 21,  // -48 to -63
    21, 21, 21, 21, 21, 21, 21, 21, 22, 22, 22, 22, 22, 22, 22, 22,  // -64 to -79
    22,                                                              // -80
    23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23,  // -81 to -128
    23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23,
    23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23,
};
// 129 entries cover every level SetMeter can clamp to, 0 through -128.
static_assert(std::size(TinyMeterRowTable) == 129);

namespace {

// Left edges of the two meters, one per bus of the pair.
constexpr int MeterX[2] = {8, 15};
constexpr int MeterTop = 10;
constexpr int MeterWidth = 7;
constexpr int MeterRows = 24;

}  // namespace

TBusSelect::TBusSelect(TComponent* owner, WORD bus, WORD analogBusses) : TImage(owner)
{
    SetHeight(60);
    SetWidth(30);
    SetLeft(0);
    SetTop(152);
    // The handler captures this, so a click passes this button's bus to the host.
    OnClick = [this](TObject* Sender) { BusChange(Sender); };
    Picture()->Assign(*BmpStash->GetBitmap(BUS_SELECT_UP_BMP));
    // Taken after the picture: assigning it replaces the bitmap and its canvas.
    TCanvas* canvas = Canvas();
    canvas->SetCopyMode(SRCCOPY);
    canvas->Brush()->Style = TBrushStyle::bsClear;  // the caption has no background
    canvas->Font()->SetName("Small Fonts");
    canvas->Font()->SetHeight(10);
    FBus = bus;
    std::string hint;
    // The caption counts analog busses from 1 and digital ones from 1 again: with 8 analog busses,
    // bus 8 reads "D 1-2".
    if (bus < analogBusses) {
        FCaption = Format("A %d-%d", bus + 1, bus + 2);
        hint = Format("Select analog outputs %d and %d", bus + 1, bus + 2);
    } else {
        const int n = bus + 1 - analogBusses;
        FCaption = Format("D %d-%d", n, n + 1);
        hint = Format("Select digital outputs %d and %d", n, n + 1);
    }
    SetHint(hint);
    SetShowHint(true);
    // Centres the caption in the 30-pixel width: a text 20 pixels wide gets an offset of 5.
    FCaptionOffset = static_cast<std::int8_t>((30 - canvas->TextWidth(FCaption)) >> 1);
}

void TBusSelect::SetDown(bool down)
{
    // Copying the whole face wipes caption and meters, so both are drawn again over it.
    const TRect face = Rect(0, 0, 30, 60);
    Canvas()->CopyRect(face, BmpStash->GetCanvas(down ? BUS_SELECT_DOWN_BMP : BUS_SELECT_UP_BMP), face);
    Canvas()->TextOut(FCaptionOffset, 40, FCaption);
    DrawMeter();
}

void TBusSelect::DrawMeter()
{
    for (int m = 0; m < 2; ++m) {
        const int x = MeterX[m];
        // Uses the stored level; SetMeter keeps it within 0 to -128, which keeps the index inside
        // the table.
        const int r = TinyMeterRowTable[-FLevels[m]];
        Canvas()->CopyRect(Rect(x, MeterTop, x + MeterWidth, MeterTop + r), BmpStash->GetCanvas(TINY_METER_OFF_BMP),
                           Rect(0, 0, MeterWidth, r));
        Canvas()->CopyRect(Rect(x, MeterTop + r, x + MeterWidth, MeterTop + MeterRows),
                           BmpStash->GetCanvas(TINY_METER_ON_BMP), Rect(0, r, MeterWidth, MeterRows));
    }
}

// Only the rows between the old and new boundary are copied: a fall from 12 to 15 off rows
// repaints rows 12 to 14 from the off bitmap.
void TBusSelect::SetMeter(int m, int level)
{
    // Levels from the card can be anything: beyond the table is its ends.
    level = std::clamp(level, -128, 0);
    // An unchanged level draws nothing.
    if (level == FLevels[m]) return;
    const int r = TinyMeterRowTable[-level];
    const int old = FRows[m];
    const int x = MeterX[m];
    // Two levels can map to the same row count; then only the stored level changes.
    if (r != old) {
        if (old < r) {  // the level fell
            Canvas()->CopyRect(Rect(x, MeterTop + old, x + MeterWidth, MeterTop + r),
                               BmpStash->GetCanvas(TINY_METER_OFF_BMP), Rect(0, old, MeterWidth, r));
        } else {
            Canvas()->CopyRect(Rect(x, MeterTop + r, x + MeterWidth, MeterTop + old),
                               BmpStash->GetCanvas(TINY_METER_ON_BMP), Rect(0, r, MeterWidth, old));
        }
        FRows[m] = r;
    }
    FLevels[m] = level;
}

void TBusSelect::SetPeakMeter(int leftLevel, int rightLevel)
{
    SetMeter(0, leftLevel);
    SetMeter(1, rightLevel);
}

void TBusSelect::BusChange(TObject*)
{
    // A parent that is no IBusSelectHost leaves the click without effect.
    if (auto* host = dynamic_cast<IBusSelectHost*>(Parent())) host->SelectBus(FBus, false);
}

CBusSelectPanel::CBusSelectPanel(int left, TWinControl* parent, const CapabilitiesRecord& caps) : m_Caps(caps)
{
    // At most eight analog busses fill a row; the button for bus `perRow` starts a new row 60
    // pixels lower, so with 8 analog busses the pairs from 8/9 on sit in the second row.
    const int perRow = std::min<int>(caps.AnalogOutputBusses, 8);
    int column = 0;
    int rowTop = 0;
    // Pairs past BUS_SELECT_PAIRS get no button, and their slots stay null.
    for (int bus = 0; bus < caps.OutputBusses && bus / 2 < BUS_SELECT_PAIRS; bus += 2) {
        if (bus == perRow) {
            rowTop += 60;
            column = 0;
        }
        auto* button = new TBusSelect(parent, static_cast<WORD>(bus), caps.AnalogOutputBusses);
        button->SetParent(parent);
        button->SetTop(button->Top() + rowTop);
        button->SetLeft(left + column + button->Left());
        column += 30;
        // The first pair starts selected, drawn down.
        button->SetDown(bus == 0);
        m_Buttons[bus / 2] = button;
    }
}

void CBusSelectPanel::SetPeakMeters(const MeterRecord& meters)
{
    // The record's count comes from the card driver; buttons exist only for
    // the card's own pairs.
    const DWORD count = std::min<DWORD>({meters.BusMeterCount, m_Caps.OutputBusses, 2 * BUS_SELECT_PAIRS});
    for (DWORD i = 0; i < count; i += 2)
        m_Buttons[i / 2]->SetPeakMeter(meters.BusLevels[i] >> 8, meters.BusLevels[i + 1] >> 8);
}

void CBusSelectPanel::SelectBus(WORD bus)
{
    // An out-of-range bus leaves the current selection as it is.
    if (bus >= m_Caps.OutputBusses) return;
    for (TBusSelect* button : m_Buttons)
        if (button != nullptr) button->SetDown(button->Bus() == bus);
}

void CBusSelectPanel::Shift(int dx)
{
    // Moves every button by dx, keeping the layout.
    for (TBusSelect* button : m_Buttons)
        if (button != nullptr) button->SetLeft(button->Left() + dx);
}

void CBusSelectPanel::SetBusCount(WORD count)
{
    // The pairs of the last six busses; on a card with fewer, every pair.
    for (TBusSelect* button : m_Buttons)
        if (button != nullptr && button->Bus() + 6 >= m_Caps.OutputBusses)
            button->SetVisible(count == m_Caps.OutputBusses);
}
