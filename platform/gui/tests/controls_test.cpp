// The painting model, bounds and WM_SIZE, colour and font inheritance, the
// persistent canvas, images, labels and speed buttons.
#include "probe.h"

using gui_testing::GuiTest;
using gui_testing::Strings;

namespace {

// Composes the whole form into a new bitmap on every call, so each reading shows the current
// state, including pixels written straight to a control's canvas outside the paint cycle.
TColor FormPixel(TCustomForm& form, int x, int y)
{
    TBitmap picture = gui::ComposeForm(form);
    return picture.Canvas()->Pixels[x][y];
}

// A black label of the size given, whose pixels a test knows: a graphic
// control on a parent of the form's.
class BlackLabelTest : public GuiTest {
protected:
    // AutoSize is turned off before SetBounds, so the caption cannot change the width and height
    // given; the parent is set last, after the bounds and the colour.
    static TLabel* AddBlackLabel(TForm* form, TWinControl* parent, const TRect& bounds)
    {
        auto* label = new TLabel(form);
        label->SetAutoSize(false);
        label->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
        label->SetColor(clBlack);
        label->SetParent(parent);
        return label;
    }
};

}  // namespace

TEST_F(GuiTest, RefreshPaintsAtOnceOnlyWhenRealisedAndShowing)
{
    TForm* form = NewForm();
    // The probe counts its paints in `paints`, so each expectation below counts paint calls rather
    // than reading pixels.
    auto* p = AddProbe(form, EventLog(), "p", Bounds(0, 0, 20, 20));
    // Before Show the control has no handle, so Refresh paints nothing and its canvas has no
    // handle either.
    p->Refresh();
    EXPECT_EQ(p->paints, 0) << "not realised";
    EXPECT_FALSE(p->Canvas()->HandleAllocated());
    form->Show();
    Application->ProcessMessages();
    // Showing and one pass of the loop give exactly one paint, which is the baseline for the
    // counts that follow.
    const int shown = p->paints;
    EXPECT_EQ(shown, 1);
    p->Refresh();
    EXPECT_EQ(p->paints, shown + 1) << "synchronous";
    // Invalidate only marks the area; the paint waits for the next pass of the message loop.
    p->Invalidate();
    EXPECT_EQ(p->paints, shown + 1) << "asynchronous";
    Application->ProcessMessages();
    EXPECT_EQ(p->paints, shown + 2);
    // Once hidden, Refresh paints nothing even though the handle exists.
    p->Hide();
    p->Refresh();
    EXPECT_EQ(p->paints, shown + 2) << "not showing";
}

TEST_F(GuiTest, NewSurfaceStartsInTheControlsColourAndOpaqueControlsAreNotErased)
{
    TForm* form = NewForm();
    form->SetColor(clRed);
    // The probe sets no colour of its own, so it takes the form's red; its client (0,0) is the
    // form's (10,10).
    auto* p = AddProbe(form, EventLog(), "p", Bounds(10, 10, 20, 20));
    EXPECT_EQ(p->Color(), clRed) << "parent colour";
    // With csOpaque the control claims to cover its whole area, so a paint skips erasing it first.
    p->SetControlStyle(p->ControlStyle() + TControlStyle{csOpaque});
    form->Show();
    Application->ProcessMessages();
    // Form (15,15) lies inside the probe's 20x20 area, which starts out red because it takes the
    // control's colour.
    EXPECT_EQ(FormPixel(*form, 15, 15), clRed);
    p->Canvas()->Pixels[1][1] = clBlue;  // out of the paint cycle, at once
    EXPECT_EQ(FormPixel(*form, 11, 11), clBlue);
    p->Invalidate();
    Application->ProcessMessages();
    EXPECT_EQ(FormPixel(*form, 11, 11), clBlue) << "no erase for an opaque control";
    // With csOpaque cleared, the next paint fills the area with the brush (red) before painting,
    // and that covers the blue dot at probe (1,1).
    p->SetControlStyle(p->ControlStyle() - TControlStyle{csOpaque});
    p->Invalidate();
    Application->ProcessMessages();
    EXPECT_EQ(FormPixel(*form, 11, 11), clRed) << "erased with the brush";
}

TEST_F(GuiTest, SetBoundsSendsWmSizeWithTheNewSizeInPlaceAndNothingWhenUnchanged)
{
    TForm* form = NewForm();
    auto* p = AddProbe(form, EventLog(), "p", Bounds(0, 0, 20, 30));
    form->Show();
    // Show yields the size event right after create, with the size from Bounds, ahead of the focus
    // events.
    EXPECT_EQ(Events(), (Strings{"p create", "p size 20x30", "p enter focused=yes", "p setfocus focused=yes"}));
    ClearEvents();
    // The same bounds again and a move with no change of size send no WM_SIZE at all.
    p->SetBounds(0, 0, 20, 30);
    p->SetLeft(5);
    EXPECT_TRUE(Events().empty());
    // A change of height alone sends a size event with the old width and the new height, and
    // ClientRect follows at once.
    p->SetHeight(181);
    EXPECT_EQ(Events(), (Strings{"p size 20x181"}));
    EXPECT_EQ(p->ClientRect(), Rect(0, 0, 20, 181));
}

TEST_F(GuiTest, ParentColourAndFontFlowDownUntilTheChildSetsItsOwn)
{
    TForm* form = NewForm();
    form->Font()->SetName("Arial");
    auto* label = new TLabel(form);
    label->SetParent(form);
    auto* p = AddProbe(form, EventLog(), "p");
    // The label has no font of its own, so it takes the form's font name while ParentFont stays
    // true.
    EXPECT_EQ(label->Font()->Name(), "Arial");
    EXPECT_TRUE(label->ParentFont());
    // Setting any property of the label's Font clears ParentFont, so later changes to the form's
    // font no longer reach the label.
    label->Font()->SetColor(clLime);
    EXPECT_FALSE(label->ParentFont()) << "touching Font clears ParentFont";
    form->Font()->SetHeight(-20);
    // The form's new height of -20 reaches the probe but not the label, which keeps the -11 it
    // already had.
    EXPECT_EQ(label->Font()->Height(), -11);
    EXPECT_EQ(p->Font()->Height(), -20);
    // The form's colour flows to the probe's Color and to its Brush, and to the label, while none
    // of them has a colour of its own.
    form->SetColor(clBlue);
    EXPECT_EQ(p->Color(), clBlue);
    EXPECT_EQ(p->Brush()->Color, clBlue);
    EXPECT_EQ(label->Color(), clBlue);
    // Setting the label's own colour cuts it off, so the next change of the form's colour reaches
    // only the probe.
    label->SetColor(clBlack);
    form->SetColor(clBtnFace);
    EXPECT_EQ(label->Color(), clBlack);
    EXPECT_EQ(p->Color(), clBtnFace);
}

TEST_F(GuiTest, CustomCanvasKeepsItsStateBetweenPaints)
{
    TForm* form = NewForm();
    auto* p = AddProbe(form, EventLog(), "p");
    form->Show();
    // The canvas is kept between paints, so brush and pen settings made outside a paint must
    // survive the Refresh below.
    p->Canvas()->Brush()->Style = TBrushStyle::bsClear;
    p->Canvas()->Pen()->Color = clRed;
    p->Refresh();
    EXPECT_EQ(p->Canvas()->Brush()->Style, TBrushStyle::bsClear);
    EXPECT_EQ(p->Canvas()->Pen()->Color, clRed);
}

TEST_F(GuiTest, ImageSmallerThanItselfShowsTheParentAndRepaintsWhenDrawnOn)
{
    TForm* form = NewForm(100, 220);
    form->SetColor(clGreen);
    auto* image = new TImage(form);
    // The image is 191 rows tall but the bitmap has only 190, so the last row of the image (form y
    // = 5 + 190 = 195) has no picture.
    image->SetBounds(5, 5, 10, 191);
    image->SetParent(form);
    TBitmap strip(10, 190);
    strip.Canvas()->Brush()->Color = clBlack;
    strip.Canvas()->FillRect(Rect(0, 0, 10, 190));
    image->Picture()->Assign(strip);
    // The canvas is fetched after the assignment, so it draws on the image's current picture.
    TCanvas* canvas = image->Canvas();  // after the assignment
    form->Show();
    // Form y 194 is bitmap row 189, the last black row.
    EXPECT_EQ(FormPixel(*form, 6, 194), clBlack);
    EXPECT_EQ(FormPixel(*form, 6, 195), clGreen) << "row 190 shows the parent";
    // Writes to the image canvas show at once: bitmap (1,1) is form (6,6), because the image sits
    // at (5,5).
    canvas->Pixels[1][1] = clYellow;
    EXPECT_EQ(FormPixel(*form, 6, 6), clYellow);
}

TEST_F(BlackLabelTest, LabelFillsItsBackgroundAndDrawsItsCaption)
{
    TForm* form = NewForm();
    TLabel* label = AddBlackLabel(form, form, Bounds(0, 0, 26, 16));
    label->Font()->SetColor(clLime);
    label->Font()->SetName("Arial");
    label->Font()->SetHeight(15);
    label->SetAlignment(taCenter);
    label->SetLayout(tlCenter);
    label->SetText("-40");
    form->Show();
    TBitmap picture = gui::ComposeForm(*form);
    int lit = 0;
    // Scans the whole 26x16 label, which sits at the form's origin, so label and form coordinates
    // are the same here.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 26; ++x) {
            const TColor c = picture.Canvas()->Pixels[x][y];
            // Masking with 0xFF00FF keeps only the red and blue bytes, so a pixel passes only if
            // it is black or a shade of green.
            EXPECT_EQ(c & 0xFF00FF, 0u) << "black or green only at " << x << "," << y;
            // Counts the pixels whose green byte is above 0x80; more than ten of them show that
            // the lime caption was actually drawn.
            lit += (c & 0xFF00) > 0x8000;
        }
    EXPECT_GT(lit, 10);
    // Form x 30 lies past the 26-pixel label, so it must still hold the form's button-face colour.
    EXPECT_EQ(picture.Canvas()->Pixels[30][5], ColorToRGB(clBtnFace)) << "nothing outside the label";
}

TEST_F(GuiTest, SmallFontsFitTheirCellHeight)
{
    TCanvas canvas;
    canvas.Font()->SetName("Small Fonts");
    canvas.Font()->SetHeight(10);
    // A height of 10 must give a text height of exactly 10 and leave "-70" at most 18 pixels wide.
    EXPECT_EQ(canvas.TextHeight("-70"), 10);
    EXPECT_LE(canvas.TextWidth("-70"), 18);
    canvas.Font()->SetName("MS Sans Serif");
    canvas.Font()->SetHeight(-11);
    const int sansWidth = canvas.TextWidth("Gain:");
    canvas.Font()->SetName("Arial");
    // Both font names must map to the same substitute, so the same text measures the same width in
    // both.
    EXPECT_EQ(canvas.TextWidth("Gain:"), sansWidth) << "one substitute for both";
}

namespace {

class SpeedButtons : public GuiTest {
protected:
    // Two 25x25 buttons at x 0 and 30 share group 1 with AllowAllUp, and each logs "click i" when
    // clicked; the form is shown before any test runs.
    SpeedButtons()
    {
        form = NewForm();
        for (int i = 0; i < 2; ++i) {
            auto* b = new TSpeedButton(form);
            b->SetBounds(i * 30, 0, 25, 25);
            b->SetGroupIndex(1);
            b->SetAllowAllUp(true);
            b->SetParent(form);
            b->OnClick = Log("click " + std::to_string(i));
            buttons.push_back(b);
        }
        form->Show();
    }
    // The press and the release are on the same row; only the release's x varies, so a test can
    // let the pointer go inside or outside a button. `dbl` marks the press as the second press of
    // a double-click.
    void Click(int x, int y, int releaseX, bool dbl = false)
    {
        gui::PressMouse(*form, mbLeft, x, y, dbl);
        gui::ReleaseMouse(*form, mbLeft, releaseX, y);
    }
    TForm* form = nullptr;
    std::vector<TSpeedButton*> buttons;
};

}  // namespace

TEST_F(SpeedButtons, ReleaseInsideTogglesThenClicksAndOthersOfTheGroupGoUp)
{
    // Records Down at the moment of the click, which shows that the toggle happens before OnClick
    // fires.
    buttons[0]->OnClick = [this](TObject*) { Record(std::string("click 0 down=") + (buttons[0]->Down() ? "yes" : "no")); };
    Click(5, 5, 5);
    EXPECT_TRUE(buttons[0]->Down());
    // Clicking button 1 puts it down and lifts button 0, because they share a group index.
    Click(35, 5, 35);
    EXPECT_FALSE(buttons[0]->Down());
    EXPECT_TRUE(buttons[1]->Down());
    // Button 1 covers x 30..54, so a release at 80 neither toggles it nor clicks it.
    Click(35, 5, 80);  // released outside: nothing
    EXPECT_TRUE(buttons[1]->Down());
    Click(35, 5, 35, true);  // the second press of a double-click is a press
    EXPECT_EQ(Events(), (Strings{"click 0 down=yes", "click 1", "click 1"}));
    EXPECT_FALSE(buttons[1]->Down()) << "AllowAllUp lets it go up";
}

TEST_F(SpeedButtons, DownByProgramFiresNothingAndRepaints)
{
    // Form (3,3) lies inside button 0, so its colour changes with the button's down state.
    const TColor before = FormPixel(*form, 3, 3);
    buttons[0]->SetDown(true);
    EXPECT_TRUE(Events().empty());
    // Checked without running the loop, so SetDown repaints at once.
    EXPECT_NE(FormPixel(*form, 3, 3), before);
    buttons[1]->SetAllowAllUp(false);
    // Putting button 1 down lifts button 0 of the same group, again without any click.
    buttons[1]->SetDown(true);
    EXPECT_FALSE(buttons[0]->Down());
    buttons[1]->SetDown(false);
    EXPECT_TRUE(buttons[1]->Down()) << "a down button goes up only with AllowAllUp";
}

TEST_F(SpeedButtons, GlyphIsACopyWithItsBottomLeftColourTransparent)
{
    TBitmap glyph(4, 4);
    glyph.Canvas()->Brush()->Color = clFuchsia;
    glyph.Canvas()->FillRect(Rect(0, 0, 4, 4));
    glyph.Canvas()->Pixels[1][1] = clRed;
    // The button keeps its own copy, so the red pixel drawn afterwards at (2,2) never reaches it.
    buttons[0]->SetGlyph(&glyph);
    glyph.Canvas()->Pixels[2][2] = clRed;
    EXPECT_EQ(buttons[0]->Glyph()->Canvas()->Pixels[2][2], clFuchsia);
    TBitmap picture = gui::ComposeForm(*form);
    int red = 0, fuchsia = 0;
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 25; ++x) {
            red += picture.Canvas()->Pixels[x][y] == clRed;
            fuchsia += picture.Canvas()->Pixels[x][y] == clFuchsia;
        }
    // Within button 0's 25x25 area exactly one red pixel shows, and no fuchsia, because the
    // glyph's bottom-left colour (fuchsia) is treated as transparent.
    EXPECT_EQ(red, 1);
    EXPECT_EQ(fuchsia, 0);
}

TEST_F(GuiTest, ButtonClicksOnReleaseInsideAndOnSpace)
{
    TForm* form = NewForm();
    // A second focusable control, so focus moving to the button shows that the press itself took
    // focus.
    AddProbe(form, EventLog(), "other");
    auto* button = new TButton(form);
    button->SetBounds(50, 10, 75, 25);
    button->SetParent(form);
    button->OnClick = Log("click");
    form->Show();
    gui::PressMouse(*form, mbLeft, 60, 20);
    // The press lands inside the button (x 50..124) but the release at x 160 is outside, so focus
    // moves without a click; ClearEvents then drops what came before.
    gui::ReleaseMouse(*form, mbLeft, 160, 20);
    EXPECT_TRUE(button->Focused());
    ClearEvents();
    gui::PressKey(*form, VK_SPACE);
    gui::ReleaseKey(*form, VK_SPACE);
    gui::PressMouse(*form, mbLeft, 60, 20);
    // A release one pixel away still lies inside, so it clicks; with the space key that gives two
    // clicks.
    gui::ReleaseMouse(*form, mbLeft, 61, 21);
    EXPECT_EQ(Events(), (Strings{"click", "click"}));
}

TEST_F(GuiTest, EditPastesOneLineOfTheClipboardAtTheCaret)
{
    TForm* form = NewForm();
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    edit->SetText("ab");
    edit->SetSelStart(1);
    SetClipboardText("77\r\nxx");
    // Only the clipboard's first line, "77", is inserted at caret 1, and the caret then sits after
    // the inserted text (1 + 2 = 3).
    edit->PasteFromClipboard();
    EXPECT_EQ(edit->Text(), "a77b");
    EXPECT_EQ(edit->SelStart(), 3);
}

TEST_F(GuiTest, OpaqueFormsAndImagesAreNotErasedBehindGraphicControls)
{
    TForm* form = NewForm(100, 60);
    form->SetColor(clRed);
    auto* image = new TImage(form);
    image->SetBounds(0, 0, 10, 10);
    image->SetParent(form);
    TBitmap small(10, 9);
    image->Picture()->Assign(small);
    // A 10x9 picture leaves the image's last row uncovered, so the image stays non-opaque; a 10x10
    // picture covers it and sets csOpaque.
    EXPECT_FALSE(image->ControlStyle().Contains(csOpaque)) << "the picture does not cover it";
    TBitmap big(10, 10);
    image->Picture()->Assign(big);
    EXPECT_TRUE(image->ControlStyle().Contains(csOpaque));
    auto* label = new TLabel(form);
    label->SetBounds(40, 0, 20, 20);
    label->SetParent(form);
    form->SetControlStyle(form->ControlStyle() + TControlStyle{csOpaque});
    form->Show();
    Application->ProcessMessages();
    // The label sets no colour, so it takes the form's red; at (45,5) the label and the form show
    // the same colour.
    EXPECT_EQ(FormPixel(*form, 45, 5), clRed);
    label->Hide();
    EXPECT_EQ(FormPixel(*form, 45, 5), clRed) << "the label's picture stays on an opaque form";
    // After csOpaque is cleared, hiding the label has its area erased with the form's red brush.
    form->SetControlStyle(form->ControlStyle() - TControlStyle{csOpaque});
    label->Show();
    label->Hide();
    EXPECT_EQ(FormPixel(*form, 45, 5), clRed);
}

TEST_F(BlackLabelTest, GraphicControlsRepaintOnlyWhatIsInvalid)
{
    TForm* form = NewForm();
    TLabel* label = AddBlackLabel(form, form, Bounds(0, 0, 40, 20));
    auto* spot = new TImage(form);
    spot->SetBounds(0, 0, 10, 10);
    spot->SetParent(form);
    form->Show();
    Application->ProcessMessages();
    // Red is written straight into the label canvas at label (30,5), which is form (30,5).
    label->Canvas()->Pixels[30][5] = clRed;
    // The spot covers x 0..9 only, so the repaint it causes must leave the red at x 30 and the
    // black at x 12 as they were.
    spot->Invalidate();  // overlaps the label's left end only
    Application->ProcessMessages();
    EXPECT_EQ(FormPixel(*form, 30, 5), clRed);
    EXPECT_EQ(FormPixel(*form, 12, 5), clBlack);
    label->Invalidate();
    // Checked without running the loop: composing the form already shows the label's invalid area
    // repainted black.
    EXPECT_EQ(FormPixel(*form, 30, 5), clBlack);
}

// Containers that fill their whole client when painted keep their graphic
// children where nothing changed: a paint draws only within its area.
TEST_F(BlackLabelTest, AContainersPaintLeavesItsChildrenOutsideTheInvalidArea)
{
    // Each entry names a container for the failure messages and builds one on the given form,
    // returning the control that the children go into.
    const struct {
        const char* container;
        std::function<TWinControl*(TForm*)> make;
    } containers[] = {
        {"group box", [](TForm* form) -> TWinControl* {
             auto* box = new TGroupBox(form);
             box->SetParent(form);
             box->SetBounds(0, 0, 180, 180);
             box->SetText("Outputs");
             return box;
         }},
        {"tab sheet", [](TForm* form) -> TWinControl* {
             // The page control fills the 180x180 area, and the sheet inside it is the parent the
             // children get.
             auto* pages = new TPageControl(form);
             pages->SetParent(form);
             pages->SetBounds(0, 0, 180, 180);
             auto* sheet = new TTabSheet(form);
             sheet->SetPageControl(pages);
             return sheet;
         }},
    };
    for (const auto& c : containers) {
        TForm* form = NewForm(200, 200);
        TWinControl* container = c.make(form);
        // The label sits at (10,100) in the container and the shape at (10,40), so their areas do
        // not overlap and hiding the shape leaves the label outside the invalid area.
        TLabel* kept = AddBlackLabel(form, container, Bounds(10, 100, 40, 20));
        auto* changed = new TShape(form);
        changed->SetParent(container);
        changed->SetBounds(10, 40, 40, 20);
        form->Show();
        Application->ProcessMessages();
        // FormOrigin gives the label's position on the form, so (20,10) from it is the middle of
        // the 40x20 label in whichever container it sits.
        const TPoint at = kept->FormOrigin();
        ASSERT_EQ(FormPixel(*form, at.X + 20, at.Y + 10), clBlack) << c.container;
        changed->Hide();
        EXPECT_EQ(FormPixel(*form, at.X + 20, at.Y + 10), clBlack) << c.container << ": the label outside stays";
        const TPoint gone = changed->FormOrigin();
        // ColorToRGB turns the container's colour into the RGB value the picture holds, since that
        // colour can be a system colour.
        EXPECT_EQ(FormPixel(*form, gone.X + 20, gone.Y + 10), ColorToRGB(container->Color())) << c.container << ": the shape is gone";
    }
}

TEST_F(GuiTest, AskingForAHandleRealisesTheParentsFirstAndNeedsAForm)
{
    TForm* form = NewForm();
    auto* outer = AddProbe(form, EventLog(), "outer", Bounds(0, 0, 50, 50));
    auto* inner = AddProbe(outer, EventLog(), "inner", Bounds(5, 5, 10, 10));
    // Asking for the inner handle creates the form's and the outer probe's handles first; the log
    // shows the outer probe created and sized before the inner one.
    EXPECT_NE(inner->Handle(), nullptr);
    EXPECT_TRUE(form->HandleAllocated());
    EXPECT_TRUE(outer->HandleAllocated());
    EXPECT_EQ(Events(), (Strings{"outer create", "outer size 50x50", "inner create", "inner size 10x10"}));
    // A probe with no parent has no form to live on, so Handle throws; it has no owner either, so
    // the test deletes it.
    auto* loose = new Probe(nullptr, EventLog(), "loose");
    EXPECT_THROW(loose->Handle(), EInvalidOperation);
    delete loose;
}

TEST_F(GuiTest, BevelBoxIsDarkAboveAndLightBelowAndShowsTheParentInside)
{
    TForm* form = NewForm();
    auto* bevel = new TBevel(form);
    bevel->SetBounds(10, 10, 80, 18);
    bevel->SetParent(form);
    form->Show();
    // The bevel spans x 10..89 and y 10..27: in the default style the top and left edges are
    // shadow, the right and bottom edges highlight, and the inside shows the parent's face.
    EXPECT_EQ(FormPixel(*form, 10, 10), ColorToRGB(clBtnShadow));
    EXPECT_EQ(FormPixel(*form, 89, 10), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(FormPixel(*form, 10, 26), ColorToRGB(clBtnShadow));
    EXPECT_EQ(FormPixel(*form, 50, 27), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(FormPixel(*form, 50, 15), ColorToRGB(clBtnFace));
    // Switching to raised swaps the edge colours and repaints at once, without running the loop.
    bevel->SetStyle(TBevelStyle::bsRaised);
    EXPECT_EQ(FormPixel(*form, 50, 10), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(FormPixel(*form, 50, 27), ColorToRGB(clBtnShadow));
}

TEST_F(GuiTest, CaptionsShowTheirAcceleratorUnderlinedWithoutTheAmpersand)
{
    TForm* form = NewForm();
    auto* label = new TLabel(form);
    label->SetParent(form);
    // The single & marks "L" as the accelerator and "&&" stands for a literal &, so the shown text
    // is "Load & save".
    label->SetText("&Load && save");
    TCanvas measure;
    measure.Font()->Assign(*label->Font());
    EXPECT_EQ(label->Width(), measure.TextWidth("Load & save"));
    // Transparent, so every pixel that is not caption or underline shows the form's button face.
    label->SetTransparent(true);
    form->Show();
    // The line under "L" lies below the text's pixels in the caption's colour.
    const int under = measure.TextHeight("L") - 2;
    // Column 1 lies under "L"; a column just past "Load" has no underline, so there the form's
    // face shows.
    EXPECT_EQ(FormPixel(*form, 1, under), ColorToRGB(clWindowText));
    EXPECT_EQ(FormPixel(*form, measure.TextWidth("Load") + 1, under), ColorToRGB(clBtnFace));
}

TEST_F(GuiTest, ShapesDrawWithTheirOwnPenAndBrush)
{
    TForm* form = NewForm();
    auto* box = new TShape(form);
    box->SetBounds(0, 0, 20, 10);
    box->Brush()->Color = clLime;
    box->SetParent(form);
    auto* circle = new TShape(form);
    circle->SetShape(stCircle);
    circle->SetBounds(30, 0, 40, 20);
    circle->SetParent(form);
    form->Show();
    // The default pen is black on the 20x10 box's corner pixels, and the fill inside comes from
    // the shape's own lime brush.
    EXPECT_EQ(FormPixel(*form, 0, 0), clBlack);
    EXPECT_EQ(FormPixel(*form, 19, 9), clBlack);
    EXPECT_EQ(FormPixel(*form, 10, 5), clLime);
    // In a 40x20 box the circle's diameter is the smaller side, 20, centred at x 50, so it spans x
    // 40..59 and x 31 lies outside it.
    EXPECT_EQ(FormPixel(*form, 50, 10), clWhite) << "a circle at the middle of the wider box";
    EXPECT_EQ(FormPixel(*form, 31, 10), ColorToRGB(clBtnFace)) << "left of the circle";
}

TEST_F(GuiTest, AlignedControlsFollowTheirParentsClientArea)
{
    TForm* form = NewForm(200, 100);
    auto* top = AddProbe(form, EventLog(), "top", Bounds(0, 0, 10, 20));
    // alTop stretches the probe to the full client width of 200 and keeps its height of 20.
    top->SetAlign(alTop);
    auto* bottom = new TMemo(form);
    bottom->SetHeight(30);
    bottom->SetParent(form);
    // The memo's height of 30 is set before it is aligned, so it takes rows 70..99 at the bottom.
    bottom->SetAlign(alBottom);
    auto* rest = AddProbe(form, EventLog(), "rest");
    // alClient takes what is left between the top and bottom controls: rows 20..69.
    rest->SetAlign(alClient);
    EXPECT_EQ(top->BoundsRect(), Rect(0, 0, 200, 20));
    EXPECT_EQ(bottom->BoundsRect(), Rect(0, 70, 200, 100));
    EXPECT_EQ(rest->BoundsRect(), Rect(0, 20, 200, 70));
    // Growing the client by 20 moves the bottom-aligned memo down by 20, keeping its height.
    form->SetClientHeight(120);
    EXPECT_EQ(bottom->BoundsRect(), Rect(0, 90, 200, 120));
    // A hidden aligned control gives its space back, so the client-aligned probe reaches the new
    // bottom at 120.
    bottom->Hide();
    EXPECT_EQ(rest->BoundsRect(), Rect(0, 20, 200, 120));
}

TEST_F(GuiTest, MemoWrapsItsLinesAndTakesEnterUnlessReadOnly)
{
    TForm* form = NewForm(200, 100);
    auto* memo = new TMemo(form);
    memo->SetParent(form);
    memo->SetBounds(0, 0, 80, 60);
    auto* ok = new TButton(form);
    ok->SetParent(form);
    ok->SetDefault(true);
    ok->OnClick = Log("ok");
    // The line break forces a new row, so "last" is a row of its own at the end.
    memo->SetText("one two three four five six\nlast");
    const auto rows = memo->ShownRows();
    ASSERT_GT(rows.size(), 2u);
    EXPECT_EQ(rows.front().substr(0, 3), "one");
    EXPECT_EQ(rows.back(), "last");
    TCanvas measure;
    measure.Font()->Assign(*memo->Font());
    // Every wrapped row must fit within 72 pixels of the 80-pixel-wide memo when measured in the
    // memo's own font.
    for (const auto& row : rows) EXPECT_LE(measure.TextWidth(row), 72) << row;
    form->Show();
    memo->SetFocus();
    // The character lands after "last", so the caret starts at the end of the text.
    gui::TypeChar(*form, '!');
    // Enter starts a new line in the memo instead of clicking the default button, so "ok" never
    // appears in the log.
    gui::PressKey(*form, VK_RETURN);
    gui::TypeChar(*form, 'x');
    // The Lines text ends each line, including the last, with "\r\n".
    EXPECT_EQ(memo->Lines()->Text(), "one two three four five six\r\nlast!\r\nx\r\n");
    EXPECT_TRUE(Events().empty()) << "Enter stays in the memo";
    memo->SetReadOnly(true);
    gui::TypeChar(*form, 'y');
    // A read-only memo ignores the typed 'y', so there are still three lines.
    EXPECT_EQ(memo->Lines()->Count(), 3);
}

namespace {

// Rows of the picture inside `r` that hold any pixel other than `background`.
std::vector<bool> InkedRows(TCustomForm& form, const TRect& r, TColor background)
{
    TBitmap picture = gui::ComposeForm(form);
    // One entry per row from r.Top; entry 0 is row r.Top, and an entry is true when that row holds
    // any non-background pixel.
    std::vector<bool> rows;
    for (int y = r.Top; y < r.Bottom; ++y) {
        bool ink = false;
        // The inner loop stops at the first pixel that differs, since one inked pixel is enough to
        // mark the row.
        for (int x = r.Left; x < r.Right && !ink; ++x) ink = TColor(picture.Canvas()->Pixels[x][y]) != background;
        rows.push_back(ink);
    }
    return rows;
}

}  // namespace

TEST_F(GuiTest, WordWrappedLabelBreaksAtLineBreaksAndBlanksAndGrowsOnlyDownwards)
{
    TForm* form = NewForm(300, 200);
    form->SetColor(clWhite);
    auto* label = new TLabel(form);
    label->SetParent(form);
    label->SetTransparent(true);
    label->SetBounds(10, 10, 250, 17);
    label->SetWordWrap(true);
    label->SetText("Would you like to update?\r\n\r\nIt may take minutes.");
    form->Show();
    // The row height is that of a default canvas, which assumes the label's font matches it.
    const int row = TCanvas().TextHeight(" ");
    EXPECT_EQ(label->Width(), 250) << "the width stays";
    // Three rows: the first line, the empty line from "\r\n\r\n", and the last line; the label
    // grows down to fit while its width stays.
    EXPECT_EQ(label->Height(), 3 * row);
    const std::vector<bool> inked = InkedRows(*form, Bounds(10, 10, 250, 3 * row), clWhite);
    // Checks whether any pixel row in the band [line * row, (line + 1) * row) of the label holds
    // ink.
    auto any = [&](int line) { return std::find(inked.begin() + line * row, inked.begin() + (line + 1) * row, true) != inked.begin() + (line + 1) * row; };
    EXPECT_TRUE(any(0));
    EXPECT_FALSE(any(1)) << "\\r\\n\\r\\n is an empty line";
    EXPECT_TRUE(any(2));

    // Too narrow for a line: it breaks at blanks, every row within the width.
    label->SetWidth(30);
    label->SetText("one two three four");
    // At 30 pixels wide each of the four words needs a row of its own or more, so the height is at
    // least three rows while the width stays 30.
    EXPECT_GE(label->Height(), 3 * row);
    EXPECT_EQ(label->Width(), 30);
    // The scan starts at form x 40, just right of the label (10 + 30), so any ink found there
    // would be text drawn past the width.
    const std::vector<bool> narrow = InkedRows(*form, Bounds(40, 10, 200, label->Height()), clWhite);
    EXPECT_EQ(std::count(narrow.begin(), narrow.end(), true), 0) << "nothing drawn past the width";

    // Without WordWrap a line break still starts a row, and AutoSize fits the widest.
    label->SetWordWrap(false);
    label->SetText("a\nlonger line");
    // Two rows, "a" and "longer line", and AutoSize sets the width to the wider one.
    EXPECT_EQ(label->Height(), 2 * row);
    EXPECT_EQ(label->Width(), TCanvas().TextWidth("longer line"));
}

TEST_F(GuiTest, TransparentImageShowsTheParentWhereThePictureHasItsBottomLeftColour)
{
    TForm* form = NewForm(100, 100);
    form->SetColor(clRed);
    auto* image = new TImage(form);
    image->SetParent(form);
    image->SetBounds(10, 10, 4, 4);
    image->SetTransparent(true);
    TBitmap picture(4, 4);
    picture.Canvas()->Brush()->Color = clBlue;
    picture.Canvas()->FillRect(Rect(0, 0, 4, 4));
    picture.Canvas()->Pixels[1][1] = clLime;
    // The bottom-left pixel (0,3) stays blue, so blue is the key colour and every blue pixel shows
    // the parent.
    picture.Canvas()->Pixels[2][0] = clBlack;
    image->Picture()->Assign(picture);
    form->Show();
    // Image (1,1) and (2,0) are lime and black; (0,3) and (3,0) are blue, so they show the form's
    // red.
    EXPECT_EQ(FormPixel(*form, 11, 11), clLime);
    EXPECT_EQ(FormPixel(*form, 12, 10), clBlack);
    EXPECT_EQ(FormPixel(*form, 10, 13), clRed) << "the key colour";
    EXPECT_EQ(FormPixel(*form, 13, 10), clRed);
    image->SetTransparent(false);
    // Made opaque again, the key colour is drawn as blue once the loop runs.
    Application->ProcessMessages();
    EXPECT_EQ(FormPixel(*form, 10, 13), clBlue);

    // A 1-bit picture maps as ever (black takes the text colour); its white
    // key leaves the parent.
    auto* link = new TImage(form);
    link->SetParent(form);
    link->SetBounds(40, 40, 3, 3);
    link->SetTransparent(true);
    link->SetAutoSize(true);
    TBitmap mono(3, 3);
    mono.SetPixelFormat(pf1bit);
    // Every pixel is white except (1,1), so the bottom-left pixel, and with it the key, is white.
    mono.Canvas()->Pixels[1][1] = clBlack;
    link->Picture()->Assign(mono);
    Application->ProcessMessages();
    // Image (1,1) is form (41,41) and shows the text colour; the white corners (0,0) and (2,2)
    // show the form's red.
    EXPECT_EQ(FormPixel(*form, 41, 41), ColorToRGB(clWindowText));
    EXPECT_EQ(FormPixel(*form, 40, 40), clRed);
    EXPECT_EQ(FormPixel(*form, 42, 42), clRed);
}
