// The settings button and the settings dialog: where it opens, how it is
// filled from the card and the window, what OK applies and Cancel does not,
// and the pages, lists and readouts for the cards it meets.
#include <gtest/gtest.h>

#include <memory>

#include "device_testing/requests.h"
#include "dialog_fixture.h"
#include "dialogs/about_picture.h"
#include "dialogs/file_version.h"
#include "window/console_version.h"

namespace {

// Copies a string list out, so that whole lists can be compared with EXPECT_EQ.
std::vector<std::string> Items(TStringList* list)
{
    std::vector<std::string> items;
    for (int i = 0; i < list->Count(); ++i) items.push_back(list->Strings(i));
    return items;
}

// Starts from the console's own record and replaces only the file version, so only the version
// fields differ from it.
VS_FIXEDFILEINFO Version(DWORD ms, DWORD ls)
{
    VS_FIXEDFILEINFO info = ConsoleVersion();
    info.dwFileVersionMS = ms;
    info.dwFileVersionLS = ls;
    return info;
}

// Reaches the dialog through the window's settings button, so the window's filling and applying
// are tested together with the dialog.
class SettingsButton : public DialogTest {
protected:
    explicit SettingsButton(std::vector<machine::CardConfig> cards = DefaultCard()) : DialogTest(std::move(cards)) {}
    // The commands of the card settings sent in mixer messages.
    std::vector<DWORD> SentCommands()
    {
        std::vector<DWORD> commands;
        // Keeps only the commands that set card settings, in the order they were sent, so a test
        // can check both which settings went out and their order.
        for (const machine::RequestRecord& request : Hooks().Log()) {
            if (request.code != IOCTL_MIXER_MESSAGE) continue;
            const DWORD command = device_testing::Message(request).Command;
            switch (command) {
            case CMD_SET_SPDIF_FORMAT: case CMD_SET_FLAGS: case CMD_CLEAR_FLAGS: case CMD_SET_LOCKED_RATE:
            case CMD_SET_DIG_IN_AUTO_MUTE: commands.push_back(command); break;
            default: break;
            }
        }
        return commands;
    }
};

TEST_F(SettingsButton, OpensTheDialogBelowItsOwnMiddleWithTheCardsName)
{
    ASSERT_TRUE(Open());
    form_->SetLeft(100);
    form_->SetTop(50);
    InSettings([&](TSettingsDialog& d) {
        const TButton& b = *form_->SettingsButton;
        // The dialog's middle lies under the button's middle: the form's left of 100, plus the
        // button's left and half its width, less half the dialog's width.
        EXPECT_EQ(d.Left(), 100 + b.Left() + b.Width() / 2 - d.Width() / 2);
        EXPECT_EQ(d.Top(), 60);
        EXPECT_EQ(d.Caption(), "Zavo24 8x8 settings");
        EXPECT_EQ(d.ClientWidth(), 292);
        EXPECT_EQ(d.ClientHeight(), 255);
        EXPECT_EQ(d.Card, card_);
    });
    Click(*form_->SettingsButton);
    // The fixture cancels the dialog the script left open, and a cancel sends none of the setting
    // commands or requests.
    EXPECT_TRUE(SentCommands().empty()) << "a cancelled dialog sends nothing";
    EXPECT_EQ(Requests(IOCTL_SET_GSIF_BUFFER_SIZE), 0u);
    EXPECT_EQ(Requests(IOCTL_SET_SPEAKER_DELAY), 0u);
}

TEST_F(SettingsButton, FillsTheDialogFromTheCardAndTheWindow)
{
    ASSERT_TRUE(Open());
    card_->SetSpdifFormat(1);
    card_->SetSampleRateLock(1);
    card_->SetLockedRate(48000);
    card_->SetSyncWaveDevices(1);
    card_->SetGsifBufferSize(512);
    card_->SetSpeakerDelay(3, 17);
    // SettingsPage 3 is the fourth page in design order (Driver, Console, Digital, GSIF), so
    // GSIFTab is expected.
    form_->SettingsPage = 3;
    form_->AutoLoadSession = 0;
    form_->AlwaysOnTop = 1;
    form_->LoadSessionWaveConfig = 0;
    InSettings([](TSettingsDialog& d) {
        EXPECT_EQ(d.SpdifFormat->ItemIndex(), 1);
        EXPECT_EQ(d.SampleRateLock->ItemIndex(), 1);
        EXPECT_EQ(d.LockedRateCombo->SelectedText(), "48,000");
        EXPECT_TRUE(d.SyncWaveDevs->Checked());
        // 512 = 64 << 3, which gives item 3.
        EXPECT_EQ(d.GsifBufferSize->ItemIndex(), 3);
        // Delay index 3 is the subwoofer row.
        EXPECT_EQ(d.subwooferslider->Position(), 17);
        EXPECT_EQ(d.PageControl->ActivePage(), d.GSIFTab);
        EXPECT_FALSE(d.AutoLoadSession->Checked());
        EXPECT_TRUE(d.AutoSaveSession->Checked());
        EXPECT_TRUE(d.AlwaysOnTop->Checked());
        EXPECT_FALSE(d.LoadSessionWaveConfig->Checked());
    });
    Click(*form_->SettingsButton);
}

TEST_F(SettingsButton, OkAppliesEveryChoiceToTheCardAndTheWindowInOrder)
{
    ASSERT_TRUE(Open());
    InSettings([](TSettingsDialog& d) {
        d.SpdifFormat->SetItemIndex(1);
        d.SampleRateLock->SetItemIndex(1);
        d.LockedRateCombo->SetItemIndex(0);  // 32,000
        d.SyncWaveDevs->SetChecked(true);
        d.GsifBufferSize->SetItemIndex(0);
        d.AutoLoadSession->SetChecked(false);
        d.AutoSaveSession->SetChecked(false);
        d.LoadSessionWaveConfig->SetChecked(false);
        d.AlwaysOnTop->SetChecked(true);
        d.PageControl->SetActivePage(d.SurroundTab);
        d.leftfrontslider->SetPosition(5);
        d.rightcenterfrontslider->SetPosition(250);
        Click(*d.OkButton);
    });
    Click(*form_->SettingsButton);

    // The setting commands OK sends, in order. The auto-mute command is expected even from the
    // default card, whose auto-mute box is hidden.
    EXPECT_EQ(SentCommands(), (std::vector<DWORD>{CMD_SET_SPDIF_FORMAT, CMD_SET_FLAGS, CMD_SET_LOCKED_RATE,
                                                  CMD_SET_FLAGS, CMD_SET_DIG_IN_AUTO_MUTE}));
    DWORD v = 0;
    card_->GetSpdifFormat(&v);
    EXPECT_EQ(v, 1u);
    card_->GetSampleRateLock(&v);
    EXPECT_NE(v, 0u);
    card_->GetLockedRate(&v);
    EXPECT_EQ(v, 32000u);
    card_->GetSyncWaveDevices(&v);
    EXPECT_NE(v, 0u);
    const auto settings = Hooks().Settings();
    EXPECT_EQ(settings.gsifBufferSize, 64u);
    // All eight delays are written, not only the two that changed.
    EXPECT_EQ(Requests(IOCTL_SET_SPEAKER_DELAY), 8u);
    EXPECT_EQ(settings.speakerDelays[0], 5u);
    EXPECT_EQ(settings.speakerDelays[7], 250u);
    EXPECT_EQ(form_->AutoLoadSession, 0);
    EXPECT_EQ(form_->AutoSaveSession, 0);
    EXPECT_EQ(form_->LoadSessionWaveConfig, 0);
    EXPECT_EQ(form_->AlwaysOnTop, 1);
    EXPECT_EQ(form_->FormStyle(), fsStayOnTop);
    // Surround is page 4 in design order.
    EXPECT_EQ(form_->SettingsPage, 4);
}

TEST_F(SettingsButton, AGsifSizeTheCardDoesNotGiveSelectsTheLastItem)
{
    ASSERT_TRUE(Open());
    // The card refuses the next GSIF read, so the window passes GsifSize 0. No item matches 0, the
    // last item (2048) is selected, and OK applies that size.
    Hooks().FailNext(IOCTL_GET_GSIF_BUFFER_SIZE);
    InSettings([](TSettingsDialog& d) {
        EXPECT_EQ(d.GsifSize, 0) << "never a size the card did not give";
        EXPECT_EQ(d.GsifBufferSize->ItemIndex(), 5);
        Click(*d.OkButton);
    });
    Click(*form_->SettingsButton);
    EXPECT_EQ(Hooks().Settings().gsifBufferSize, 2048u);
}

// The dialog made and set up as the settings button does, for the tests of its own behaviour.
class SettingsDialog : public DialogTest {
protected:
    explicit SettingsDialog(std::vector<machine::CardConfig> cards = DefaultCard()) : DialogTest(std::move(cards)) {}
    void SetUp() override { ASSERT_TRUE(Open()); }
    // Only constructs the dialog, so a test can set fields the way the window does before it calls
    // Setup.
    TSettingsDialog& Make()
    {
        dialog_ = std::make_unique<TSettingsDialog>(form_);
        return *dialog_;
    }
    // By default the locked rate is 44100 and the family 0x80, whose five-rate list contains
    // 44,100; S/PDIF format, lock and sync are all 0.
    TSettingsDialog& Setup(DWORD lockedRate = 44100, WORD family = 0x80)
    {
        if (!dialog_) Make();
        dialog_->Setup(0, 0, card_, family, 0, lockedRate);
        return *dialog_;
    }
    std::unique_ptr<TSettingsDialog> dialog_;
};

TEST_F(SettingsDialog, StartsWithItsFieldsFirstValues)
{
    TSettingsDialog& d = Make();
    EXPECT_EQ(d.PageIndex, 0);
    EXPECT_EQ(d.GsifSize, 128);
    EXPECT_EQ(d.AutoLoad, 1);
    EXPECT_EQ(d.AutoSave, 1);
    EXPECT_EQ(d.BorderStyle(), TFormBorderStyle::bsDialog);
    EXPECT_FALSE(d.Scaled());
    EXPECT_EQ(d.Font()->Name(), "Arial");
    // Six pages, in design order: Driver, Console, Digital, GSIF, Surround, About.
    EXPECT_EQ(d.PageControl->PageCount(), 6);
    EXPECT_TRUE(d.PageControl->HotTrack());
    EXPECT_EQ(d.SampleRateLock->Items()->Strings(1), "The sample rate is &locked at ");
    EXPECT_EQ(d.GsifBufferSize->Items()->Strings(5), "2,0&48 samples ");
    EXPECT_EQ(d.GsifBufferSize->Columns(), 2);
    EXPECT_EQ(d.LockedRateCombo->Style(), TComboBoxStyle::csDropDownList);
    EXPECT_TRUE(d.OkButton->Default());
    EXPECT_EQ(d.OkButton->ModalResult(), mrOk);
    EXPECT_TRUE(d.CancelButton->Cancel());
    EXPECT_EQ(d.CancelButton->ModalResult(), mrCancel);
}

TEST_F(SettingsDialog, IsInArial15WithEveryTabInReach)
{
    TSettingsDialog& d = Make();
    EXPECT_EQ(d.Font()->Height(), -15);
    const std::pair<const char*, const TControl*> controls[] = {
        {"rate lock", d.SampleRateLock}, {"rate list", d.LockedRateCombo}, {"sync", d.SyncWaveDevs},
        {"GSIF", d.GsifBufferSize},      {"readout", d.leftfrontreadout}};
    for (const auto& [name, control] : controls) EXPECT_EQ(control->Font()->Height(), -15) << name;
    // The one font of ours: the tabs, smaller, so that the captions of all
    // six (inside their tabs' padding of 6) show across the control.
    for (int i = 0; i < d.PageControl->PageCount(); ++i) {
        const TRect tab = d.PageControl->TabRect(i);
        EXPECT_GT(tab.Width(), 0) << i;
        // A tab is in reach when its right edge, less the padding of 6, lies within the control's
        // width.
        EXPECT_LE(tab.Right - 6, d.PageControl->Width()) << d.PageControl->Pages(i)->Caption();
    }
}

// Where a control's text shows, in its own client coordinates: beside the
// box of a check box or radio button (a word-wrapped caption in rows as wide
// as the room beside the box, or as its widest word), at the top left of a
// group's frame, centred on a button, as aligned in a label. Empty for a
// control that shows no text of its own.
TRect TextPlace(const TControl& control)
{
    std::string text;
    // Drops accelerator marks as they are drawn: "&l" shows "l", "&&" shows a single "&", and a
    // final lone "&" is kept.
    for (std::size_t i = 0; i < control.Caption().size(); ++i) {
        if (control.Caption()[i] == '&' && i + 1 < control.Caption().size()) ++i;  // "&&" shows one
        text += control.Caption()[i];
    }
    // Combo boxes and tab sheets show no caption of their own inside a page, so they get no text
    // place.
    if (text.empty() || dynamic_cast<const TComboBox*>(&control) || dynamic_cast<const TTabSheet*>(&control))
        return {};
    TCanvas canvas;
    canvas.Font()->Assign(*control.Font());
    const TPoint size = canvas.TextExtent(text);
    const int width = control.Width(), height = control.Height();
    // The box is taken as 13 pixels plus a 4-pixel gap, so the text starts at 17.
    constexpr int kBesideBox = 13 + 4;
    // A wrapped caption is measured by a word-wrapping label as wide as the room beside the box.
    // Its width is that room or the widest single word, whichever is more, because a word too long
    // for the room cannot wrap.
    if (const auto* box = dynamic_cast<const TCheckBox*>(&control); box && box->WordWrap()) {
        TLabel rows(nullptr);
        rows.Font()->Assign(*control.Font());
        rows.SetWordWrap(true);
        rows.SetWidth(width - kBesideBox);
        rows.SetText(text);
        int widest = width - kBesideBox;
        for (std::size_t at = 0; at < text.size();) {
            // find gives npos after the last blank; min clamps it to the length, so the last word
            // is measured too.
            const std::size_t blank = std::min(text.find(' ', at), text.size());
            widest = std::max(widest, canvas.TextWidth(text.substr(at, blank - at)));
            at = blank + 1;
        }
        // The rows are centred vertically; when they are taller than the box, the top goes
        // negative, which the test reports.
        return Bounds(kBesideBox, (height - rows.Height()) / 2, widest, rows.Height());
    }
    if (dynamic_cast<const TCheckBox*>(&control)) return Bounds(kBesideBox, (height - size.Y) / 2, size.X, size.Y);
    // A group's caption sits at the top left of its frame, 8 pixels in.
    if (dynamic_cast<const TGroupBox*>(&control)) return Bounds(8, 0, size.X, size.Y);
    if (dynamic_cast<const TButton*>(&control)) return Bounds((width - size.X) / 2, (height - size.Y) / 2, size.X, size.Y);
    if (const auto* label = dynamic_cast<const TLabel*>(&control)) {
        // A right-justified label ends at its right edge. A centred one is offset by half the
        // spare room: text 20 wide in a 30-wide readout starts at 5.
        const int x = label->Alignment() == taCenter         ? (width - size.X) / 2
                      : label->Alignment() == taRightJustify ? width - size.X
                                                             : 0;
        return Bounds(x, 0, size.X, size.Y);
    }
    return {};
}

bool Overlap(const TRect& a, const TRect& b)
{
    // Edges are half-open, so rectangles that only touch along an edge do not overlap.
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

bool Inside(const TRect& inner, const TRect& outer)
{
    return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right &&
           inner.Bottom <= outer.Bottom;
}

// Every control below `parent`, with its bounds in the coordinates of `page`.
void Collect(const TWinControl& parent, TPoint origin, std::vector<std::pair<const TControl*, TRect>>& out)
{
    for (int i = 0; i < parent.ControlCount(); ++i) {
        const TControl* control = parent.Controls(i);
        // Each child's bounds are offset by its parent's origin, so nested controls come out in
        // page coordinates: (4, 8) inside a group at (4, 8) gives (8, 16).
        const TRect bounds = Bounds(origin.X + control->Left(), origin.Y + control->Top(), control->Width(),
                                    control->Height());
        out.emplace_back(control, bounds);
        // Descends into every windowed control, so the items inside groups are collected as well.
        if (const auto* inner = dynamic_cast<const TWinControl*>(control))
            Collect(*inner, TPoint{bounds.Left, bounds.Top}, out);
    }
}

bool Within(const TControl* control, const TControl* ancestor)
{
    // Also true when control is ancestor itself, so the test skips a control against its own
    // bounds, its parents' bounds and its children's bounds.
    for (const TControl* at = control; at != nullptr; at = at->Parent())
        if (at == ancestor) return true;
    return false;
}

// On a display, Liberation Sans stands in for Arial: every text of every
// page shows whole, inside its control, clear of the other controls, and
// every control lies inside its page.
TEST_F(SettingsDialog, EveryTextShowsWholeInsideItsPage)
{
    // Setup runs first so that the rate list, the version labels and the readouts hold their real
    // texts.
    TSettingsDialog& d = Setup();
    for (int p = 0; p < d.PageControl->PageCount(); ++p) {
        const TTabSheet& page = *d.PageControl->Pages(p);
        SCOPED_TRACE(page.Caption());
        std::vector<std::pair<const TControl*, TRect>> controls;
        Collect(page, TPoint{0, 0}, controls);
        ASSERT_FALSE(controls.empty());
        for (const auto& [control, bounds] : controls) {
            const std::string name = control->Caption().empty() ? control->Name() : control->Caption();
            EXPECT_TRUE(Inside(bounds, page.ClientRect())) << name << " reaches past the page";
            const TRect text = TextPlace(*control);
            // A control with no text of its own is checked for its place inside the page only.
            if (text.Width() == 0) continue;
            EXPECT_TRUE(text.Left >= 0 && text.Right <= control->Width())
                << "\"" << name << "\" is cut by its control: " << text.Width() << " pixels from " << text.Left
                << " in " << control->Width();
            if (const auto* box = dynamic_cast<const TCheckBox*>(control); box && box->WordWrap()) {
                EXPECT_GE(text.Top, 0) << "\"" << name << "\" has rows below its control";
            }
            const TRect shown = Bounds(bounds.Left + text.Left, bounds.Top + text.Top, text.Width(), text.Height());
            for (const auto& [other, otherBounds] : controls) {
                // A control's text may lie over its own parents and children, since a page or
                // group frame holds what is drawn inside it.
                if (Within(other, control) || Within(control, other)) continue;
                EXPECT_FALSE(Overlap(shown, otherBounds))
                    << "\"" << name << "\" is covered by " << (other->Caption().empty() ? "a control" : other->Caption());
            }
        }
    }
}

TEST_F(SettingsDialog, ListsTheRatesOfTheFamilyAndSelectsTheLockedOne)
{
    struct Case {
        WORD family;
        DWORD locked;
        std::vector<std::string> rates;
        int selected;
    };
    const std::vector<std::string> seven{" 8,000", "11,025", "16,000", "22,050", "32,000", "44,100", "48,000"};
    // 96000 is missing from the seven-rate list, so nothing is selected while LockedRate keeps
    // 96000; 0x40 is not listed and gets the default list of nine rates.
    const Case cases[] = {
        {0x30, 44100, seven, 5},
        {0x30, 96000, seven, -1},
        {0xC0, 8000, seven, 0},
        {0x10, 48000, {"44,100", "48,000"}, 1},
        {0x100, 96000, {"32,000", "44,100", "48,000", "88,200", "96,000"}, 4},
        {0x40, 88200, {" 8,000", "11,025", "16,000", "22,050", "32,000", "44,100", "48,000", "88,200", "96,000"}, 7},
    };
    for (const Case& c : cases) {
        // A fresh dialog for each case, because Setup adds rates without clearing the list.
        dialog_.reset();
        TSettingsDialog& d = Setup(c.locked, c.family);
        EXPECT_EQ(Items(d.LockedRateCombo->Items()), c.rates) << std::hex << c.family;
        EXPECT_EQ(d.LockedRateCombo->ItemIndex(), c.selected) << std::hex << c.family << " " << std::dec << c.locked;
        EXPECT_EQ(d.LockedRate, static_cast<int>(c.locked));
    }
}

TEST_F(SettingsDialog, OkWithoutARateKeepsTheLockedRateGiven)
{
    TSettingsDialog& d = Setup(96000, 0x30);
    // 96000 is missing from the seven-rate list, so the combo is at -1 and OK keeps 96000; item 2
    // of that list is 16,000.
    d.OkButtonClick(d.OkButton);
    EXPECT_EQ(d.LockedRate, 96000);
    d.LockedRateCombo->SetItemIndex(2);
    d.OkButtonClick(d.OkButton);
    EXPECT_EQ(d.LockedRate, 16000);
}

TEST_F(SettingsDialog, SelectsTheGsifItemOfTheSizeAndTheLastForAnyOther)
{
    // 100, 0 and 4096 match no item and land on item 5, so OK turns each of them into 2048.
    const std::pair<int, int> cases[] = {{64, 0}, {128, 1}, {1024, 4}, {2048, 5}, {100, 5}, {0, 5}, {4096, 5}};
    for (const auto& [size, item] : cases) {
        dialog_.reset();
        Make().GsifSize = size;
        TSettingsDialog& d = Setup();
        EXPECT_EQ(d.GsifBufferSize->ItemIndex(), item) << size;
        d.OkButtonClick(d.OkButton);
        // OK maps the item back by 64 << item, so a matched size comes back unchanged.
        EXPECT_EQ(d.GsifSize, 64 << item) << size;
    }
}

TEST_F(SettingsDialog, OkWithoutAGsifItemKeepsTheSize)
{
    TSettingsDialog& d = Setup();
    // With no item, OK's check of gsif >= 0 leaves the size alone, even a size that no item stands
    // for.
    d.GsifBufferSize->SetItemIndex(-1);
    d.GsifSize = 333;
    d.OkButtonClick(d.OkButton);
    EXPECT_EQ(d.GsifSize, 333);
}

TEST_F(SettingsDialog, ShowsEachDelayInItsReadoutAlsoWhenItIsZero)
{
    TSettingsDialog& d = Make();
    d.SpeakerDelays[0] = 5;
    d.SpeakerDelays[1] = 250;
    Setup();
    EXPECT_EQ(d.leftfrontreadout->Caption(), "  5");
    EXPECT_EQ(d.rightfrontreadout->Caption(), " 250");
    // The zero readout is filled because Setup calls the handler itself for each slider.
    EXPECT_EQ(d.centerfrontreadout->Caption(), "  0");
    EXPECT_EQ(d.rightcenterfrontslider->Tag, 7);
    EXPECT_EQ(d.rightcenterfrontslider->Max(), 250);
    EXPECT_EQ(d.rightcenterfrontslider->TickStyle(), TTickStyle::tsNone);
    // A real change of position raises OnChange, which updates the readout.
    d.subwooferslider->SetPosition(42);
    EXPECT_EQ(d.subwooferreadout->Caption(), " 42");
    d.OkButtonClick(d.OkButton);
    EXPECT_EQ(d.SpeakerDelays[3], 42);
    EXPECT_EQ(d.SpeakerDelays[1], 250);
}

TEST_F(SettingsButton, EnteringTheRateListSelectsTheLockedItem)
{
    ASSERT_TRUE(Open());
    InSettings([](TSettingsDialog& d) {
        ASSERT_EQ(d.SampleRateLock->ItemIndex(), 0);
        // Entering the list runs OnEnter, which selects the "locked" item of the lock group.
        Click(*d.LockedRateCombo);
        gui::PressKey(d, VK_ESCAPE);  // closes the list only
        EXPECT_EQ(d.SampleRateLock->ItemIndex(), 1);
        Click(*d.OkButton);
    });
    Click(*form_->SettingsButton);
    DWORD lock = 0;
    card_->GetSampleRateLock(&lock);
    EXPECT_NE(lock, 0u);
}

// A card of family 0x90 whose output busses are all analog; Setup hides both the Digital and the
// Surround pages for it.
class DigitalOnly : public SettingsDialog {
protected:
    DigitalOnly()
        : SettingsDialog(CardWith([](machine::CardConfig& c) {
              c.family = 0x90;
              c.outputBusses = c.analogOutputBusses = 8;
              c.capabilityFlags = 0x8000 | 0x4000;
          }))
    {
    }
};

TEST_F(SettingsDialog, APageIndexOfAHiddenPageShowsPageZero)
{
    // The default card has no auto-mute and has digital outputs: a card without them below.
    TSettingsDialog& d = Make();
    // Page 4 is Surround, which is visible on the default card, so it is taken.
    d.PageIndex = 4;
    Setup();
    EXPECT_EQ(d.PageControl->ActivePage(), d.SurroundTab);
    EXPECT_TRUE(d.DigitalTab->TabVisible());
    EXPECT_FALSE(d.DigInAutoMute->Visible());
    d.DigInAutoMute->SetChecked(true);
    d.OkButtonClick(d.OkButton);
    EXPECT_EQ(d.DigInAutoMuteOn, 0) << "a hidden box gives 0";
    EXPECT_EQ(d.PageIndex, 4);

    // 9 lies past the sixth page and -1 before the first; both are refused.
    for (int index : {9, -1}) {
        dialog_.reset();
        Make().PageIndex = index;
        Setup();
        EXPECT_EQ(dialog_->PageControl->ActivePageIndex(), 0) << index;
    }
}

TEST_F(DigitalOnly, HidesTheDigitalAndSurroundPagesAndShowsAutoMute)
{
    card_->SetDigInAutoMute(1);
    TSettingsDialog& d = Make();
    // Page 2 is Digital, which is hidden on this card.
    d.PageIndex = 2;
    d.Setup(0, 0, card_, 0x90, 0, 44100);
    EXPECT_FALSE(d.DigitalTab->TabVisible());
    EXPECT_FALSE(d.SurroundTab->TabVisible());
    EXPECT_EQ(d.PageControl->ActivePageIndex(), 0) << "the hidden page is refused";
    EXPECT_TRUE(d.DigInAutoMute->Visible());
    EXPECT_TRUE(d.DigInAutoMute->Checked());
    EXPECT_EQ(d.ActiveControl(), d.SampleRateLock);
    d.OkButtonClick(d.OkButton);
    EXPECT_EQ(d.DigInAutoMuteOn, 1);
    // OK stores the page actually shown, 0, not the 2 that was asked for.
    EXPECT_EQ(d.PageIndex, 0);
}

// A driver version word, whether the card answers the request, and the text expected on the About
// page.
struct VersionCase {
    DWORD version;
    bool answers;
    const char* text;
};

class DriverVersion : public SettingsDialog, public ::testing::WithParamInterface<VersionCase> {
protected:
    // The fake card is built with the version of the case being run.
    DriverVersion() : SettingsDialog(CardWith([](machine::CardConfig& c) { c.driverVersion = GetParam().version; })) {}
};

TEST_P(DriverVersion, IsShownOnTheAboutPage)
{
    if (!GetParam().answers) Hooks().FailNext(IOCTL_GET_DRIVER_VERSION);
    EXPECT_EQ(Setup().DriverVersionLabel->Caption(), GetParam().text);
}

// 0x000A0C01 gives major 10, minor 12 and build 1. A card that fails the request shows "0.00"
// whatever its version.
INSTANTIATE_TEST_SUITE_P(Versions, DriverVersion,
                         ::testing::Values(VersionCase{0x00020503, true, "2.05.3"}, VersionCase{0x00020500, true, "2.05"},
                                           VersionCase{0x000A0C01, true, "10.12.1"},
                                           VersionCase{0x00020503, false, "0.00"}));

TEST_F(SettingsDialog, ShowsTheConsoleVersionFromItsVersionBlock)
{
    struct Case {
        DWORD ms, ls;
        const char* text;
    };
    // Only the high half of ls is shown: 0x00030007 gives a third field of 3, while ls 9 has a
    // high half of 0 and so shows "12.00".
    for (const Case c : {Case{0x00020005, 0, "2.05"}, Case{0x00020005, 0x00030007, "2.05.3"},
                         Case{0x000C0000, 0x00000009, "12.00"}}) {
        win32::RegisterModuleVersion("korvane3.exe", Version(c.ms, c.ls));
        dialog_.reset();
        EXPECT_EQ(Setup().ConsoleVersionLabel->Caption(), c.text);
    }
    win32::UnregisterModuleVersion("korvane3.exe");
    dialog_.reset();
    // With no version registered, the label is empty.
    EXPECT_EQ(Setup().ConsoleVersionLabel->Caption(), "");
}

TEST_F(SettingsDialog, TheConsoleDeclaresItsOwnVersion)
{
    DeclareConsoleVersion();
    std::string version;
    // The name is looked up in capitals, yet it finds the version registered in lower case.
    GetFileVersionString("KORVANE3.EXE", version);
    // The same format GetFileVersionString uses: the third field only when it is not 0.
    const std::string expected = ZAVO_VERSION_PATCH != 0
                                     ? Format("%u.%02u.%u", ZAVO_VERSION_MAJOR, ZAVO_VERSION_MINOR, ZAVO_VERSION_PATCH)
                                     : Format("%u.%02u", ZAVO_VERSION_MAJOR, ZAVO_VERSION_MINOR);
    EXPECT_EQ(version, expected);
    win32::UnregisterModuleVersion("korvane3.exe");
    GetFileVersionString("korvane3.exe", version);
    EXPECT_EQ(version, "");
}

TEST_F(SettingsDialog, TheAboutPictureIsAColourPictureOfItsSize)
{
    TJPEGImage jpeg;
    ASSERT_TRUE(jpeg.LoadFromBytes(AboutPictureBytes()));
    EXPECT_EQ(jpeg.Width(), 112);
    EXPECT_EQ(jpeg.Height(), 74);
    // Not grey: the board is green.
    const gui::Surface& pixels = jpeg.Bitmap().Surface();
    const std::uint32_t board = pixels.at(70, 50);
    // Bits 8 to 15 of the pixel must exceed bits 16 to 23.
    EXPECT_GT((board >> 8) & 0xFF, (board >> 16) & 0xFF);

    TSettingsDialog& d = Make();
    EXPECT_EQ(d.Image1->Left(), 62);
    EXPECT_EQ(d.Image1->Top(), 72);
    EXPECT_EQ(d.Image1->Width(), 112);
    EXPECT_EQ(d.Image1->Height(), 74);
    // The picture's own width shows that the constructor loaded the bytes.
    EXPECT_EQ(d.Image1->Picture()->Width(), 112);
}

TEST_F(SettingsDialog, BytesThatAreNoPictureLeaveThePictureAlone)
{
    TSettingsDialog& d = Make();
    const std::uint8_t junk[] = {0xFF, 0xD8, 0xFF, 0x00, 1, 2, 3};
    TJPEGImage jpeg;
    EXPECT_FALSE(jpeg.LoadFromBytes(junk));
    // A truncated copy of the real bytes is refused as well.
    EXPECT_FALSE(jpeg.LoadFromBytes(AboutPictureBytes().first(40)));
    // A failed load leaves the image empty.
    EXPECT_EQ(jpeg.Width(), 0);
    // The dialog's picture is untouched by the failed loads into the separate image.
    EXPECT_EQ(d.Image1->Picture()->Width(), 112);
}

}  // namespace
