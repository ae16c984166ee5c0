/*
 * Fills the settings form from the window's fields, the arguments and the card, and copies the
 * controls back into the fields on OK. The constructor builds the form and the speaker table that
 * the slider handler needs. Setup then picks the rate list by family code, maps the GSIF size to
 * an item, mirrors each delay into its readout and hides what the card lacks. Setup adds rates to
 * the combo without clearing it, so it runs once for each dialog. Among the form's own methods,
 * only the constructor, Setup and OkButtonClick write the fields, and RateList lets OkButtonClick
 * turn the chosen combo item back into a rate.
 */
#include "dialogs/settings_dialog.h"

#include <algorithm>
#include <iterator>
#include <memory>

#include "dialogs/about_picture.h"
#include "dialogs/file_version.h"
#include "dialogs/wave_config.h"

namespace {

// The rates the sample rate can be locked at, by family code.
constexpr DWORD TwoRates[] = {44100, 48000};
constexpr DWORD SevenRates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000};
constexpr DWORD FiveRates[] = {32000, 44100, 48000, 88200, 96000};
constexpr DWORD NineRates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000};

// Takes the array by reference so that N comes from its type: Pick(TwoRates, ...) sets count to 2
// with no separate constant to keep in step.
template <std::size_t N>
void Pick(const DWORD (&rates)[N], const DWORD*& list, int& count)
{
    list = rates;
    count = static_cast<int>(N);
}

// Any family code not listed, 0x40 for one, falls to the default list of nine rates.
void RatesFor(WORD familyCode, const DWORD*& list, int& count)
{
    switch (familyCode) {
    case 0x10: case 0x20: Pick(TwoRates, list, count); break;
    case 0x30: case 0xC0: Pick(SevenRates, list, count); break;
    case 0x80: case 0x90: case 0xA0: case 0xB0: case 0x100: Pick(FiveRates, list, count); break;
    default: Pick(NineRates, list, count); break;
    }
}

// Item k of the GSIF group stands for GsifSmallest << k samples: item 0 is 64 and item 5 is 2048,
// in the order of the designed captions.
constexpr int GsifSmallest = 64;

}  // namespace

TSettingsDialog::TSettingsDialog(TComponent* owner) : TForm(owner)
{
    CreateDesign();
    // Filled here rather than in Setup, so that no handler meets an empty table.
    FillSpeakerControls();
    PageIndex = 0;
    GsifSize = 128;
    AutoLoad = 1;
    AutoSave = 1;

    TJPEGImage picture;
    // Bytes that do not decode leave the page without a picture.
    if (picture.LoadFromBytes(AboutPictureBytes())) Image1->Picture()->Assign(picture);
}

void TSettingsDialog::FillSpeakerControls()
{
    // Entry s must be the speaker whose slider has Tag s, as SpeakerRow sets it, because
    // delaysliderchange finds a readout from the Tag alone.
    const SpeakerControl controls[SPEAKERS] = {
        {leftfrontreadout, leftfrontslider},       {rightfrontreadout, rightfrontslider},
        {centerfrontreadout, centerfrontslider},   {subwooferreadout, subwooferslider},
        {leftrearreadout, leftrearslider},         {rightrearreadout, rightrearslider},
        {leftcenterfrontreadout, leftcenterfrontslider}, {rightcenterfrontreadout, rightcenterfrontslider}};
    std::copy(std::begin(controls), std::end(controls), SpeakerControls);
}

void TSettingsDialog::ShowDriverVersion()
{
    // A card that does not answer gives 0: "0.00".
    const DWORD v = Card->GetDriverVersion();
    // Major is the bits from 16 up, minor is bits 8 to 15, and build is bits 0 to 7: 0x00020503
    // gives 2, 5 and 3, shown as "2.05.3".
    const int major = static_cast<int>(v >> 16), minor = static_cast<int>((v >> 8) & 0xFF);
    const int build = static_cast<int>(v & 0xFF);
    DriverVersionLabel->SetText(build != 0 ? Format("%d.%02d.%d", major, minor, build) : Format("%d.%02d", major, minor));
}

void TSettingsDialog::Setup(DWORD spdifFormat, DWORD rateLocked, CDaveror* card, WORD familyCode, DWORD syncWave,
                            DWORD lockedRate)
{
    Card = card;

    // Any non-zero argument counts as on, and item 1 of each radio group is the "on" choice
    // (professional, locked).
    SpdifProfessional = spdifFormat != 0 ? 1 : 0;
    SpdifFormat->SetItemIndex(spdifFormat != 0 ? 1 : 0);
    RateLocked = rateLocked != 0 ? 1 : 0;
    SampleRateLock->SetItemIndex(rateLocked != 0 ? 1 : 0);

    RatesFor(familyCode, RateList, RateCount);
    int selected = -1;
    for (int i = 0; i < RateCount; ++i) {
        const DWORD rate = RateList[i];
        // Thousands, padded to two places, then a comma and the rest padded to three: 8000 shows "
        // 8,000" and 44100 shows "44,100".
        LockedRateCombo->Items()->Add(Format("%2d,%03d", static_cast<int>(rate / 1000), static_cast<int>(rate % 1000)));
        // A locked rate that the family's list lacks leaves selected at -1. The combo then shows
        // nothing, while LockedRate still holds the value given.
        if (rate == lockedRate) selected = i;
    }
    LockedRateCombo->SetItemIndex(selected);
    LockedRate = static_cast<int>(lockedRate);

    if (syncWave != 0) SyncWaveDevs->SetChecked(true);

    ShowDriverVersion();
    std::string version;
    GetFileVersionString("korvane3.exe", version);
    ConsoleVersionLabel->SetText(version);

    // No size of the list: the item count, which the group takes as its last.
    const int items = GsifBufferSize->Items()->Count();
    // Worked example: with 512 the loop finds k = 3 (64 << 3). With 100 nothing matches, and gsif
    // stays at the count, 6 for the six designed items.
    int gsif = items;
    for (int k = 0; k < items; ++k)
        if ((GsifSmallest << k) == GsifSize) gsif = k;
    GsifBufferSize->SetItemIndex(gsif);

    AutoLoadSession->SetChecked(AutoLoad != 0);
    AutoSaveSession->SetChecked(AutoSave != 0);
    AlwaysOnTop->SetChecked(OnTop != 0);
    LoadSessionWaveConfig->SetChecked(LoadWaveConfig != 0);

    // The bar tells only of a change of its position, and a delay of 0 is none.
    for (int s = 0; s < SPEAKERS; ++s) {
        SpeakerControls[s].Slider->SetPosition(SpeakerDelays[s]);
        delaysliderchange(SpeakerControls[s].Slider);
    }

    const CapabilitiesRecord& caps = card->Caps();
    // A card whose every output bus is analog gets no Digital page.
    if (caps.OutputBusses == caps.AnalogOutputBusses) DigitalTab->SetTabVisible(false);
    if (familyCode == 0x90 || familyCode == 0xA0 || familyCode == 0xB0) SurroundTab->SetTabVisible(false);

    // Without the feature the box is hidden, and OkButtonClick then gives DigInAutoMuteOn 0
    // whatever the box's check.
    if (card->HasDigInAutoMute()) {
        DWORD mute = 0;
        card->GetDigInAutoMute(&mute);
        if (mute != 0) DigInAutoMute->SetChecked(true);
    } else {
        DigInAutoMute->SetVisible(false);
    }

    // Page 0 and the rate-lock group come first, so a PageIndex that is refused still leaves a
    // defined page and focus.
    PageControl->SetActivePageIndex(0);
    SetActiveControl(SampleRateLock);
    // A hidden page, or one past the last, is refused: page 0 stays.
    if (PageIndex >= 0 && PageIndex < PageControl->PageCount())
        PageControl->SetActivePage(PageControl->Pages(PageIndex));
}

void TSettingsDialog::delaysliderchange(TObject* Sender)
{
    const auto* slider = static_cast<TTrackBar*>(Sender);
    const auto speaker = slider->Tag;
    if (speaker < 0 || speaker >= SPEAKERS || SpeakerControls[speaker].Readout == nullptr) return;
    // The space flag puts a blank where a sign would go, within a width of 3: 5 shows "  5", 42
    // shows " 42" and 250 shows " 250".
    SpeakerControls[speaker].Readout->SetText(Format("% 3d", slider->Position()));
}

// Choosing a rate from the list sets the lock group to "locked", so the rate picked goes to OK
// together with a locked sample rate.
void TSettingsDialog::LockedRateComboEnter(TObject*) { SampleRateLock->SetItemIndex(1); }

void TSettingsDialog::AdvancedButtonClick(TObject*)
{
    // The wave dialog exists only for its modal run: the unique_ptr deletes it once ShowModal
    // returns, and its result is not read here.
    const auto dialog = std::make_unique<TWaveConfig>(this, Card);
    dialog->ShowModal();
}

void TSettingsDialog::OkButtonClick(TObject*)
{
    SpdifProfessional = SpdifFormat->ItemIndex() == 1 ? 1 : 0;
    RateLocked = SampleRateLock->ItemIndex() == 1 ? 1 : 0;
    // Without a rate picked, the locked rate stays the one given.
    const int rate = LockedRateCombo->ItemIndex();
    if (rate >= 0 && rate < RateCount) LockedRate = static_cast<int>(RateList[rate]);
    SyncWave = SyncWaveDevs->Checked() ? 1 : 0;
    const int gsif = GsifBufferSize->ItemIndex();
    // An index of -1 (no item) keeps GsifSize; item 3 gives 64 << 3 = 512.
    if (gsif >= 0) GsifSize = GsifSmallest << gsif;
    AutoLoad = AutoLoadSession->Checked() ? 1 : 0;
    AutoSave = AutoSaveSession->Checked() ? 1 : 0;
    // The page open at OK is stored, so the window can read which page to reopen on.
    PageIndex = PageControl->ActivePageIndex();
    OnTop = AlwaysOnTop->Checked() ? 1 : 0;
    DigInAutoMuteOn = DigInAutoMute->Visible() && DigInAutoMute->Checked() ? 1 : 0;
    LoadWaveConfig = LoadSessionWaveConfig->Checked() ? 1 : 0;
    // Delays are read from the sliders rather than the readouts, so each one lies in the sliders'
    // designed range of 0 to 250.
    for (int s = 0; s < SPEAKERS; ++s) SpeakerDelays[s] = SpeakerControls[s].Slider->Position();
}
