// The form TSETTINGSDIALOG as it was designed: six pages under hot-tracking
// tabs, OK and Cancel below them, in Arial 15 but for the tabs. Inside the
// pages every text shows whole: the rate list below the item it completes,
// the long check-box captions on two rows, the speaker names as wide as the
// longest.
#include "dialogs/settings_dialog.h"

namespace {

// The page control spans the full client width of 292. Its height of 217 leaves the rows from 217
// to 255 for OK and Cancel, placed at 224.
constexpr int PageWidth = 292;
constexpr int PageHeight = 217;

// Owner and parent are set apart: the form owns each control and frees it, while the parent (a
// page or the form) decides where it is drawn.
template <class Control>
Control* Designed(TComponent* owner, TWinControl* parent, int left, int top, int width, int height)
{
    auto* control = new Control(owner);
    control->SetParent(parent);
    control->SetBounds(left, top, width, height);
    return control;
}

// The tabs are in Arial 11, so that all six fit across; the pages are in
// the form's Arial 15.
TTabSheet* Page(TSettingsDialog* form, TPageControl* pages, const char* caption)
{
    // The sheet is joined to the page control through SetPageControl. Assigning the form's font
    // afterwards keeps the control's 11-pixel tab font off everything on the page.
    auto* page = new TTabSheet(form);
    page->SetText(caption);
    page->SetPageControl(pages);
    page->Font()->Assign(*form->Font());
    return page;
}

TCheckBox* CheckBox(TSettingsDialog* form, TWinControl* page, const char* caption, int left, int top, int rows = 1)
{
    // Each control is 264 wide and 20 high per row, so a two-row box is 40 high; the Console page
    // sets its boxes 46 apart (10, 56, 102, 148).
    auto* box = Designed<TCheckBox>(form, page, left, top, 264, 20 * rows);
    box->SetText(caption);
    // Wrapping only for the boxes of more than one row, so single-row captions keep to one line.
    box->SetWordWrap(rows > 1);
    return box;
}

TRadioGroup* RadioGroup(TSettingsDialog* form, TWinControl* page, const char* caption, int height,
                        std::initializer_list<const char*> items)
{
    // Every group is placed at (4, 8) and is 276 wide, so only the height differs: 76 for the
    // two-item groups and 100 for six items in two columns.
    auto* group = Designed<TRadioGroup>(form, page, 4, 8, 276, height);
    group->SetText(caption);
    for (const char* item : items) group->Items()->Add(item);
    return group;
}

TLabel* Label(TSettingsDialog* form, TWinControl* page, const char* caption, int left, int top)
{
    // Auto-size is left at the label's default, so the width follows the caption and only the
    // place is set here.
    auto* label = new TLabel(form);
    label->SetParent(page);
    label->SetLeft(left);
    label->SetTop(top);
    label->SetText(caption);
    return label;
}

// One row of the surround page: name, delay bar, readout and "ms".
void SpeakerRow(TSettingsDialog* form, TWinControl* page, int speaker, const char* name, TLabel*& readout,
                TTrackBar*& slider)
{
    // Rows lie 23 pixels apart, starting at 4: row 7 starts at 165, and its 22-high bar ends at
    // 187.
    const int top = 4 + 23 * speaker;
    TLabel* label = Label(form, page, name, 2, top + 3);
    // A fixed width of 96 makes every bar start at 98 whatever the name's length; the 13-pixel
    // font is smaller than the page's 15.
    label->SetAutoSize(false);
    label->SetBounds(2, top + 3, 96, 16);
    label->Font()->SetHeight(-13);

    slider = Designed<TTrackBar>(form, page, 98, top, 126, 22);
    // The delay range is 0 to 250, and OkButtonClick takes the bar's position as the delay.
    slider->SetRange(0, 250);
    slider->SetLineSize(1);
    slider->SetTickStyle(TTickStyle::tsNone);
    // The row number goes in Tag. It must match the order of FillSpeakerControls, because
    // delaysliderchange indexes SpeakerControls with it.
    slider->Tag = speaker;

    readout = new TLabel(form);
    // Auto-size is turned off before the bounds are set, so the 30-wide black readout keeps its
    // size whatever text it shows.
    readout->SetAutoSize(false);
    readout->SetParent(page);
    readout->SetBounds(226, top + 1, 30, 19);
    readout->SetAlignment(taCenter);
    readout->SetColor(clBlack);
    readout->Font()->SetColor(clLime);

    Label(form, page, "ms", 259, top + 2);
}

}  // namespace

void TSettingsDialog::CreateDesign()
{
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetBorderIcons({biSystemMenu});
    // Not scaled, so the pixel sizes given here stay as they are at any screen resolution.
    SetScaled(false);
    Font()->SetName("Arial");
    Font()->SetHeight(-15);
    SetClientWidth(292);
    SetClientHeight(255);

    PageControl = Designed<TPageControl>(this, this, 0, 0, PageWidth, PageHeight);
    PageControl->SetHotTrack(true);
    // Only the tabs use this 11-pixel font; Page gives each sheet the form's 15 back for its
    // contents.
    PageControl->Font()->SetHeight(-11);

    Driver = Page(this, PageControl, "Driver");
    SampleRateLock = RadioGroup(this, Driver, "Sample rate lock", 76,
                                {"The sample rate is &unlocked", "The sample rate is &locked at "});
    // Under the text of the locked item, which it completes.
    LockedRateCombo = Designed<TComboBox>(this, Driver, 29, 88, 76, 22);
    // A drop-down list accepts only the listed rates, so ItemIndex is either -1 or an index into
    // RateList.
    LockedRateCombo->SetStyle(TComboBoxStyle::csDropDownList);
    SyncWaveDevs = CheckBox(this, Driver, "&Synchronize wave devices", 16, 122);
    AdvancedButton = Designed<TButton>(this, Driver, 168, 156, 104, 25);
    AdvancedButton->SetText("&Advanced...");

    Sessions = Page(this, PageControl, "Console");
    AutoLoadSession = CheckBox(this, Sessions, "&Load last session when console starts", 12, 10, 2);
    AutoSaveSession = CheckBox(this, Sessions, "&Auto-save session when console exits", 12, 56, 2);
    LoadSessionWaveConfig = CheckBox(this, Sessions, "L&oad wave device configuration from sessions", 12, 102, 2);
    AlwaysOnTop = CheckBox(this, Sessions, "Always on &top", 12, 148);

    DigitalTab = Page(this, PageControl, "Digital");
    SpdifFormat = RadioGroup(this, DigitalTab, "S/PDIF format", 76,
                             {"&Consumer format (S/PDIF)", "&Professional format (AES/EBU)"});
    DigInAutoMute = CheckBox(this, DigitalTab, "&Auto-mute digital inputs", 16, 96);

    GSIFTab = Page(this, PageControl, "GSIF");
    GsifBufferSize = RadioGroup(this, GSIFTab, "GSIF buffer size", 100,
                                {"&64 samples", "&128 samples", "&256 samples", "&512 samples", "1,&024 samples",
                                 "2,0&48 samples "});
    // Two columns set the six sizes in three rows, inside the group's height of 100.
    GsifBufferSize->SetColumns(2);

    SurroundTab = Page(this, PageControl, "Surround");
    SpeakerRow(this, SurroundTab, 0, "Left front", leftfrontreadout, leftfrontslider);
    SpeakerRow(this, SurroundTab, 1, "Right front", rightfrontreadout, rightfrontslider);
    SpeakerRow(this, SurroundTab, 2, "Center front", centerfrontreadout, centerfrontslider);
    SpeakerRow(this, SurroundTab, 3, "Subwoofer", subwooferreadout, subwooferslider);
    SpeakerRow(this, SurroundTab, 4, "Left surround", leftrearreadout, leftrearslider);
    SpeakerRow(this, SurroundTab, 5, "Right surround", rightrearreadout, rightrearslider);
    SpeakerRow(this, SurroundTab, 6, "Channel 7", leftcenterfrontreadout, leftcenterfrontslider);
    SpeakerRow(this, SurroundTab, 7, "Channel 8", rightcenterfrontreadout, rightcenterfrontslider);

    AboutTab = Page(this, PageControl, "About");
    Label(this, AboutTab, "Console version:", 36, 16);
    ConsoleVersionLabel = Label(this, AboutTab, "", 172, 16);
    Label(this, AboutTab, "Driver version:", 36, 40);
    DriverVersionLabel = Label(this, AboutTab, "", 172, 40);
    Image1 = Designed<TImage>(this, AboutTab, 62, 72, 112, 74);
    // Auto-size makes the image take its picture's size; the given 112 x 74 matches the picture,
    // so the place does not shift.
    Image1->SetAutoSize(true);

    OkButton = Designed<TButton>(this, this, 124, 224, 75, 25);
    OkButton->SetText("OK");
    OkButton->SetDefault(true);
    // OK runs its OnClick, which copies the choices, and its mrOk ends the modal loop. Cancel,
    // also reached with Escape, ends it with mrCancel and leaves the fields as Setup left them.
    OkButton->SetModalResult(mrOk);
    CancelButton = Designed<TButton>(this, this, 207, 224, 75, 25);
    CancelButton->SetText("Cancel");
    CancelButton->SetCancel(true);
    CancelButton->SetModalResult(mrCancel);

    // The designed events.
    LockedRateCombo->OnEnter = [this](TObject* Sender) { LockedRateComboEnter(Sender); };
    AdvancedButton->OnClick = [this](TObject* Sender) { AdvancedButtonClick(Sender); };
    // The eight sliders share one handler, which tells them apart by Tag.
    for (TTrackBar* slider : {leftfrontslider, rightfrontslider, centerfrontslider, subwooferslider, leftrearslider,
                              rightrearslider, leftcenterfrontslider, rightcenterfrontslider})
        slider->OnChange = [this](TObject* Sender) { delaysliderchange(Sender); };
    OkButton->OnClick = [this](TObject* Sender) { OkButtonClick(Sender); };
}
