// The settings dialog (its Driver and About pages) and the wave-device
// configuration dialog rendered headless for the default card, as a person
// sees them; the pictures are kept beside the test as settings_driver.png,
// settings_about.png and wave_config.png for a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "bitmaps/bmp_stash.h"
#include "dialog_fixture.h"
#include "window/console_version.h"

namespace {

class DialogRender : public DialogTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Open());
        DeclareConsoleVersion();
    }
    void TearDown() override { win32::UnregisterModuleVersion("korvane3.exe"); }
    static void Save(TCustomForm& form, const char* file)
    {
        const TBitmap picture = gui::ComposeForm(form);
        EXPECT_EQ(picture.Width(), form.ClientWidth());
        EXPECT_EQ(picture.Height(), form.ClientHeight());
        const std::filesystem::path png = std::filesystem::current_path() / file;
        ASSERT_TRUE(gui::SaveBitmapPng(picture, png.string()));
        EXPECT_GT(std::filesystem::file_size(png), 3000u);
    }
    TSettingsDialog& Settings()
    {
        settings_ = std::make_unique<TSettingsDialog>(form_);
        settings_->SetText("Zavo24 8x8 settings");
        settings_->SpeakerDelays[0] = 12;
        settings_->Setup(0, 1, card_, Caps().Family, 1, 48000);
        settings_->Show();
        return *settings_;
    }
    std::unique_ptr<TSettingsDialog> settings_;
};

TEST_F(DialogRender, TheSettingsDialogsDriverPage)
{
    TSettingsDialog& d = Settings();
    ASSERT_EQ(d.PageControl->ActivePage(), d.Driver);
    Save(d, "settings_driver.png");
}

TEST_F(DialogRender, TheSettingsDialogsAboutPageWithItsPicture)
{
    TSettingsDialog& d = Settings();
    d.PageControl->SetActivePage(d.AboutTab);
    EXPECT_EQ(d.DriverVersionLabel->Caption(), "2.05.3");
    EXPECT_FALSE(d.ConsoleVersionLabel->Caption().empty());
    const TBitmap picture = gui::ComposeForm(d);
    // The picture's middle shows on the page where the image lies.
    const TPoint at = d.Image1->FormOrigin();
    const TBitmap& own = *d.Image1->Picture()->Bitmap();
    EXPECT_EQ(picture.Surface().at(at.X + 56, at.Y + 37), own.Surface().at(56, 37));
    Save(d, "settings_about.png");
}

// The first output pair linked to the second and the third input pair's
// Nimbrel device made a WDM one: the rows change and so do their pixels.
TEST_F(DialogRender, TheWaveDialogForTheDefaultCard)
{
    TWaveConfig d(form_, card_);
    d.Show();
    WaveConfigRow& linked = d.Row(true, 0);
    WaveConfigRow& continued = d.Row(true, 1);
    WaveConfigRow& switched = d.Row(false, 2);
    ASSERT_FALSE(linked.Link->Linked());
    ASSERT_EQ(continued.Width, 2);
    ASSERT_EQ(switched.Mode, WAVE_MODE_NIMBREL);
    TBitmap before = gui::ComposeForm(d);
    const TColor continuedMode = continued.ModeLabel->Color();
    const TColor nimbrel = switched.ModeLabel->Color();

    Click(*linked.Link);
    Click(*switched.ModeLabel);

    EXPECT_TRUE(linked.Link->Linked());
    EXPECT_EQ(linked.Width, 4);
    EXPECT_EQ(linked.WidthLabel->Caption(), "4");
    EXPECT_EQ(continued.Width, 0);
    EXPECT_FALSE(continued.ModeLabel->Visible());
    EXPECT_EQ(switched.Mode, WAVE_MODE_WDM);
    EXPECT_EQ(switched.ModeLabel->Caption(), "WDM");
    const TColor wdm = switched.ModeLabel->Color();
    EXPECT_NE(wdm, nimbrel);

    TBitmap after = gui::ComposeForm(d);
    // The link holds the stash's linked face, and shows it in place of the unlinked one.
    EXPECT_TRUE(std::ranges::equal(linked.Link->Picture()->Bitmap()->Surface().pixels(),
                                   BmpStash->GetBitmap(LINK_BUTTON_LINKED_BMP)->Surface().pixels()));
    const TPoint link = linked.Link->FormOrigin();
    int changed = 0;
    for (int y = 0; y < linked.Link->Height(); ++y)
        for (int x = 0; x < linked.Link->Width(); ++x)
            changed += before.Surface().at(link.X + x, link.Y + y) != after.Surface().at(link.X + x, link.Y + y);
    EXPECT_GT(changed, 0);
    // The continued row's mode shows no more: its box's face where it stood.
    const TPoint gone = continued.ModeLabel->FormOrigin();
    EXPECT_EQ(before.Canvas()->Pixels[gone.X + 1][gone.Y + 1], ColorToRGB(continuedMode));
    EXPECT_EQ(after.Canvas()->Pixels[gone.X + 1][gone.Y + 1], ColorToRGB(d.OutputsBox->Color()));
    // The switched row's label in the colour of its new mode.
    const TPoint mode = switched.ModeLabel->FormOrigin();
    EXPECT_EQ(before.Canvas()->Pixels[mode.X + 1][mode.Y + 1], ColorToRGB(nimbrel));
    EXPECT_EQ(after.Canvas()->Pixels[mode.X + 1][mode.Y + 1], ColorToRGB(wdm));
    Save(d, "wave_config.png");
}

}  // namespace
