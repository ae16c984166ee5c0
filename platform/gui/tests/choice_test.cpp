// Check boxes, radio groups and track bars.
#include <gui_testing/gui_test.h>

using gui_testing::GuiTest;
using gui_testing::Strings;

TEST_F(GuiTest, CheckBoxTogglesOnClickAndSpaceAndProgramChangesClickToo)
{
    TForm* form = NewForm();
    auto* box = new TCheckBox(form);
    box->SetParent(form);
    box->SetText("&Synchronize wave devices");
    // Each click records the state after toggling.
    box->OnClick = [&](TObject*) { Record(box->Checked() ? "on" : "off"); };
    form->Show();
    gui::PressMouse(*form, mbLeft, 5, 5);
    gui::ReleaseMouse(*form, mbLeft, 5, 5);
    gui::PressKey(*form, VK_SPACE);
    gui::ReleaseKey(*form, VK_SPACE);
    gui::PressMouse(*form, mbLeft, 5, 5);
    // Expected: the first click checks, space unchecks, the outside release adds nothing, the
    // first SetChecked records "on" and the second, with no change, records nothing.
    gui::ReleaseMouse(*form, mbLeft, 150, 5);  // outside: nothing
    box->SetChecked(true);
    box->SetChecked(true);
    EXPECT_EQ(Events(), (Strings{"on", "off", "on"}));
}

// The bands of rows that hold text beside the box, from top to bottom, and
// whether any text reaches the box's right edge.
struct CaptionInk {
    int bands = 0;
    bool atRightEdge = false;
};

CaptionInk InkOf(TForm& form, const TCheckBox& box)
{
    const TBitmap picture = gui::ComposeForm(form);
    // Dark: the text's own pixels, not the grey face around them.
    const auto dark = [&](int x, int y) { return (picture.Surface().at(x, y) & 0xFFu) < 0x60u; };
    CaptionInk ink;
    bool inBand = false;
    for (int y = box.Top(); y < box.Top() + box.Height(); ++y) {
        bool any = false;
        // Columns start 17 pixels in, past the box, so only caption pixels count.
        for (int x = box.Left() + 17; x < box.Left() + box.Width(); ++x) any = any || dark(x, y);
        // The last two columns show whether text was cut at the box's edge.
        ink.atRightEdge = ink.atRightEdge || dark(box.Left() + box.Width() - 1, y) || dark(box.Left() + box.Width() - 2, y);
        // A band begins at each row with ink that follows a row without ink.
        if (any && !inBand) ++ink.bands;
        inBand = any;
    }
    return ink;
}

TEST_F(GuiTest, CheckBoxWrapsItsCaptionIntoRowsOnlyWhenAsked)
{
    TForm* form = NewForm(200, 80);
    auto* box = new TCheckBox(form);
    box->SetParent(form);
    box->SetBounds(10, 10, 140, 44);
    box->SetText("Load last session when console starts");
    form->Show();
    // The caption is wider than the 140-pixel box, so unwrapped it makes one band that reaches the
    // right edge.
    const CaptionInk oneRow = InkOf(*form, *box);
    EXPECT_EQ(oneRow.bands, 1);
    EXPECT_TRUE(oneRow.atRightEdge) << "a row too long for the box is cut at its edge";
    box->SetWordWrap(true);
    const CaptionInk rows = InkOf(*form, *box);
    EXPECT_EQ(rows.bands, 2) << "broken at a blank into two rows";
    EXPECT_FALSE(rows.atRightEdge);
}

TEST_F(GuiTest, RadioGroupChecksOneItemAndClampsTheIndex)
{
    TForm* form = NewForm(250, 150);
    auto* group = new TRadioGroup(form);
    group->SetParent(form);
    group->SetBounds(0, 0, 240, 140);
    // Six items in two columns: items 3 to 5 stand in the second column.
    group->SetColumns(2);
    group->SetItems(TStringList{"&64 samples", "&128 samples", "&256 samples", "&512 samples", "1,&024 samples"});
    group->Items()->Add("2,0&48 samples ");
    group->OnClick = [&](TObject*) { Record("click " + std::to_string(group->ItemIndex())); };
    EXPECT_EQ(group->ItemIndex(), -1);
    group->SetItemIndex(1);
    // SetItemIndex fires a click each time, and 6 clamps to 5.
    group->SetItemIndex(6);  // beyond the last: the last
    EXPECT_EQ(group->ItemIndex(), 5);
    EXPECT_TRUE(group->Buttons(5)->Checked());
    EXPECT_FALSE(group->Buttons(1)->Checked());
    EXPECT_GT(group->Buttons(3)->Left(), group->Buttons(2)->Left()) << "two columns";
    form->Show();
    const TPoint at = group->Buttons(0)->FormOrigin();
    gui::PressMouse(*form, mbLeft, at.X + 3, at.Y + 3);
    gui::ReleaseMouse(*form, mbLeft, at.X + 3, at.Y + 3);
    EXPECT_EQ(group->ItemIndex(), 0);
    gui::PressKey(*form, VK_DOWN);  // the arrows move through the group and check
    EXPECT_EQ(group->ItemIndex(), 1);
    // Recorded: 1 and 5 from SetItemIndex, 0 from the mouse, 1 from the arrow key.
    EXPECT_EQ(Events(), (Strings{"click 1", "click 5", "click 0", "click 1"}));
}

TEST_F(GuiTest, TrackBarStepsByKeysAndMouseAndFiresOnChange)
{
    TForm* form = NewForm(200, 60);
    auto* bar = new TTrackBar(form);
    bar->SetParent(form);
    bar->SetBounds(0, 0, 150, 45);
    bar->SetRange(0, 250);
    bar->SetPageSize(10);
    bar->OnChange = [&](TObject*) { Record(std::to_string(bar->Position())); };
    form->Show();
    // Clamped to the range maximum and recorded as 250.
    bar->SetPosition(300);
    EXPECT_EQ(bar->Position(), 250);
    // Expected trail: Left 249, PageUp 239, Home 0, Right 1, PageDown 11, End 250.
    for (WORD key : {VK_LEFT, VK_PRIOR, VK_HOME, VK_RIGHT, VK_NEXT, VK_END}) gui::PressKey(*form, key);
    const TRect thumb = bar->ThumbRect();
    gui::PressMouse(*form, mbLeft, thumb.Left + 2, thumb.Top + 2);
    // Dragging the thumb 60 pixels left lowers the position; its exact value is not fixed, so
    // later checks use dragged.
    gui::MoveMouse(*form, bar->ThumbRect().Left - 60, thumb.Top + 2);
    gui::ReleaseMouse(*form, mbLeft, bar->ThumbRect().Left - 60, thumb.Top + 2);
    const int dragged = bar->Position();
    EXPECT_LT(dragged, 250);
    // The track spans x 8 to 141 for this 150-pixel bar.
    EXPECT_EQ(bar->PositionAt(8, 10), 0);
    EXPECT_EQ(bar->PositionAt(8 + 133, 10), 250);
    gui::PressMouse(*form, mbLeft, 9, 10);  // beside the thumb: a page towards the press
    gui::ReleaseMouse(*form, mbLeft, 9, 10);
    // A page of 10 towards the press, floored at 0.
    EXPECT_EQ(bar->Position(), std::max(0, dragged - 10));
    // Only the first seven events are fixed; the drag records a varying number.
    EXPECT_EQ(Strings(Events().begin(), Events().begin() + 7), (Strings{"250", "249", "239", "0", "1", "11", "250"}));
}
