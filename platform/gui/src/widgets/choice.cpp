// Check boxes, radio buttons and groups, group boxes.
#include "widgets/look.h"
#include "widgets/property.h"

#include "gui/choice.h"

#include <win32/desktop.h>

#include <algorithm>

using gui::detail::Fill;
using gui::detail::Frame3D;

namespace {

// The side of the square box and of the radio circle. It sets the vertical centring of the mark
// and the caption's offset of kBoxSize + 4.
constexpr int kBoxSize = 13;

// The box (or circle) of a check box or radio button, with its mark.
void PaintMark(TCanvas& c, const TRect& box, bool round, bool checked, bool enabled)
{
    // Radio buttons get a circle; the checked dot is inset 4 pixels on each side, 5x5 within a
    // 13-pixel box.
    if (round) {
        c.Pen()->Color = clBtnShadow;
        c.Brush()->Style = TBrushStyle::bsSolid;
        c.Brush()->Color = enabled ? clWindow : clBtnFace;
        c.Ellipse(box);
        if (checked) {
            c.Pen()->Color = clWindowText;
            c.Brush()->Color = clWindowText;
            c.Ellipse(box.Left + 4, box.Top + 4, box.Right - 4, box.Bottom - 4);
        }
        return;
    }
    Fill(c, box, enabled ? clWindow : clBtnFace);
    // The rectangle returned by the outer frame receives the inner frame, which gives the box its
    // two-level sunken edge.
    Frame3D(c, Frame3D(c, box, clBtnShadow, clBtnHighlight), cl3DDkShadow, cl3DLight);
    if (!checked) return;
    // A tick: down from the left, then up to the right.
    c.Pen()->Color = enabled ? clWindowText : clGrayText;
    // The tick is drawn three times, each one pixel lower, which makes it three pixels thick: from
    // (3,5) to (5,7) to (10,2), relative to the box.
    for (int k = 0; k < 3; ++k)
        c.Polyline({TPoint{box.Left + 3, box.Top + 5 + k}, TPoint{box.Left + 5, box.Top + 7 + k},
                    TPoint{box.Left + 10, box.Top + 2 + k}});
}

}  // namespace

// ---- TCheckBox ----

TCheckBox::TCheckBox(TComponent* AOwner) : TWinControl(AOwner)
{
    // csCaptureMouse keeps the mouse-up coming to the box even when the pointer has left it, which
    // MouseUp depends on.
    SetControlStyle(TControlStyle{csCaptureMouse, csSetCaption});
    SetTabStop(true);
    SetBounds(0, 0, 97, 17);
}

// Stores and repaints without a Click; radio siblings and groups use it to change state quietly.
void TCheckBox::StoreChecked(bool v)
{
    gui::detail::StoreAndRepaint(*this, checked_, v);
}

void TCheckBox::SetChecked(bool v)
{
    // Setting the same value fires no Click.
    if (v == checked_) return;
    StoreChecked(v);
    Click();
}

void TCheckBox::WndProc(TMessage& m)
{
    // Its accelerator does what a click does.
    if (m.Msg == CM_DIALOGCHAR && gui::detail::IsAccel(m.WParam, Caption()) && CanFocus()) {
        SetFocus();
        Toggle();
        // A Result of 1 tells the caller that the accelerator was taken.
        m.Result = 1;
        return;
    }
    if (gui::detail::FocusLookMessage(*this, m, DLGC_BUTTON)) return;
    // Losing focus in the middle of a press cancels it, so a later mouse-up does not toggle.
    if (m.Msg == WM_KILLFOCUS) pressed_ = false;
    TWinControl::WndProc(m);
}

void TCheckBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft) {
        pressed_ = true;
        SetFocus();
    }
    TWinControl::MouseDown(Button, Shift, X, Y);
}

void TCheckBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft && pressed_) {
        pressed_ = false;
        // Toggles only when the button is released inside the box, so dragging off and releasing
        // cancels the click.
        if (ClientRect().Contains(TPoint{X, Y})) Toggle();
    }
    TWinControl::MouseUp(Button, Shift, X, Y);
}

void TCheckBox::KeyUp(Word& Key, TShiftState Shift)
{
    TWinControl::KeyUp(Key, Shift);
    // Space toggles on key up, after the base handling of the key.
    if (Key == VK_SPACE) Toggle();
}

void TCheckBox::PaintWindow(TCanvas& canvas)
{
    Fill(canvas, ClientRect(), Color());
    // The box is centred vertically: a height of 17 puts it at y = (17 - 13) / 2 = 2.
    PaintMark(canvas, Bounds(0, (Height() - kBoxSize) / 2, kBoxSize, kBoxSize), Round(), checked_, Enabled());
    canvas.Font()->Assign(*Font());
    const gui::detail::ShownCaption caption = gui::detail::ParseCaption(Caption());
    const int x = kBoxSize + 4;
    // The caption wraps into the width right of the box only when wordWrap_ is set.
    const auto rows = gui::detail::TextRows(canvas, caption.text, Width() - x, wordWrap_);
    const int rowHeight = canvas.TextHeight(" ");
    // The whole block of rows is centred vertically, not each row.
    const int top = (Height() - static_cast<int>(rows.size()) * rowHeight) / 2;
    int y = top, width = 0;
    for (const gui::detail::TextRow& row : rows) {
        const gui::detail::ShownCaption shown = gui::detail::RowOf(caption, row);
        width = std::max(width, canvas.TextWidth(shown.text));
        gui::detail::CaptionText(canvas, *Font(), Enabled(), x, y, shown);
        y += rowHeight;
    }
    if (Focused()) {
        canvas.Brush()->Style = TBrushStyle::bsSolid;
        canvas.Brush()->Color = clGray;
        // The focus frame lies one pixel outside the text block and is as wide as its widest row.
        canvas.FrameRect(TRect{x - 1, top - 1, x + width + 1, y + 1});
    }
}

void TCheckBox::SetWordWrap(bool v)
{
    gui::detail::StoreAndRepaint(*this, wordWrap_, v);
}

// ---- TRadioButton ----

TRadioButton::TRadioButton(TComponent* AOwner) : TCheckBox(AOwner) {}

void TRadioButton::SetChecked(bool v)
{
    if (v == Checked()) return;
    StoreChecked(v);
    // A radio button is a tab stop only while it is checked.
    SetTabStop(v);
    if (!v) return;
    // Checking one button quietly unchecks the checked siblings under the same parent; they get no
    // Click. Unchecking returned above without a Click.
    if (Parent()) {
        for (TControl* c : Parent()->ControlList())
            if (auto* other = dynamic_cast<TRadioButton*>(c); other && other != this && other->Checked()) {
                other->StoreChecked(false);
                other->SetTabStop(false);
            }
    }
    Click();
}

void TRadioButton::WndProc(TMessage& m)
{
    // Runs after the base handling. Entry while an arrow key is held (GetKeyState is negative for
    // a key that is down) checks the button; entry through Tab or the mouse does not.
    TCheckBox::WndProc(m);
    // Reached with an arrow key (the dialog's way through a group): checked.
    if (m.Msg == CM_ENTER)
        for (int key : {VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN})
            if (GetKeyState(key) < 0) SetChecked(true);
}

// ---- TGroupBox ----

TGroupBox::TGroupBox(TComponent* AOwner) : TCustomControl(AOwner)
{
    SetControlStyle(TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks});
    SetBounds(0, 0, 185, 105);
}

void TGroupBox::WndProc(TMessage& m)
{
    TCustomControl::WndProc(m);
    // The frame's top depends on the text height, so a change of caption or font repaints the
    // whole box.
    if (m.Msg == CM_TEXTCHANGED || m.Msg == CM_FONTCHANGED) Invalidate();
}

void TGroupBox::Paint()
{
    TCanvas& c = *Canvas();
    Fill(c, ClientRect(), Color());
    c.Font()->Assign(*Font());
    const int textHeight = c.TextHeight("0");
    // An etched frame that the caption interrupts.
    const TRect frame{0, textHeight / 2, Width(), Height()};
    // A highlight frame offset by one pixel under a shadow frame gives the etched look.
    Frame3D(c, TRect{frame.Left + 1, frame.Top + 1, frame.Right, frame.Bottom}, clBtnHighlight, clBtnHighlight);
    Frame3D(c, TRect{frame.Left, frame.Top, frame.Right - 1, frame.Bottom - 1}, clBtnShadow, clBtnShadow);
    if (Caption().empty()) return;
    const gui::detail::ShownCaption caption = gui::detail::ParseCaption(Caption());
    const int width = c.TextWidth(caption.text);
    // Clears the frame line behind the caption, from x 6 to 2 pixels past its end, before drawing
    // the caption at x 8.
    Fill(c, TRect{6, 0, 8 + width + 2, textHeight}, Color());
    gui::detail::CaptionText(c, *Font(), Enabled(), 8, 0, caption);
}

// ---- TRadioGroup ----

TRadioGroup::TRadioGroup(TComponent* AOwner) : TGroupBox(AOwner)
{
    // Any change of the items list rebuilds every button.
    items_.OnChange = [this] { Rebuild(); };
}

void TRadioGroup::Rebuild()
{
    // While updating_ is set, ButtonChecked neither records checks nor fires the group's Click.
    updating_ = true;
    for (TRadioButton* b : buttons_) delete b;
    buttons_.clear();
    for (int i = 0; i < items_.Count(); ++i) {
        auto* b = new TRadioButton(this);
        b->SetText(items_[i]);
        b->SetParent(this);
        b->OnClick = [this, b](TObject*) { ButtonChecked(b); };
        buttons_.push_back(b);
    }
    Arrange();
    // The checked item stays (or becomes the last one there is), quietly.
    itemIndex_ = std::min(itemIndex_, static_cast<int>(buttons_.size()) - 1);
    if (itemIndex_ >= 0) buttons_[static_cast<std::size_t>(itemIndex_)]->SetChecked(true);
    updating_ = false;
}

void TRadioGroup::Arrange()
{
    if (buttons_.empty()) return;
    TCanvas measure;
    measure.Font()->Assign(*Font());
    const int top = measure.TextHeight("0") + 2;
    const int columns = std::max(1, columns_);
    // Buttons fill columns top to bottom: 5 items in 2 columns give 3 rows, so item 3 goes to
    // column 1, row 0.
    const int rows = (static_cast<int>(buttons_.size()) + columns - 1) / columns;
    const int columnWidth = (Width() - 16) / columns;
    const int rowHeight = std::max(1, (Height() - top - 4) / rows);
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        const int column = static_cast<int>(i) / rows, row = static_cast<int>(i) % rows;
        // Each button is 17 pixels high, centred in its row.
        buttons_[i]->SetBounds(8 + column * columnWidth, top + row * rowHeight + (rowHeight - 17) / 2, columnWidth, 17);
    }
}

void TRadioGroup::BoundsChanged(bool sized)
{
    TGroupBox::BoundsChanged(sized);
    if (sized) Arrange();
}

void TRadioGroup::SetColumns(int columns)
{
    // Columns are kept between 1 and 16; a value that clamps to the current count changes nothing.
    columns = std::clamp(columns, 1, 16);
    if (columns == columns_) return;
    columns_ = columns;
    Arrange();
}

void TRadioGroup::SetItemIndex(int index)
{
    // The index is clamped to -1 up to the last button, so with no buttons any index becomes -1.
    index = std::clamp(index, -1, static_cast<int>(buttons_.size()) - 1);
    if (index == itemIndex_) return;
    if (index < 0) {
        itemIndex_ = -1;
        // Clearing sets itemIndex_ directly, since unchecking a radio button fires no Click.
        for (TRadioButton* b : buttons_) b->SetChecked(false);
        return;
    }
    // itemIndex_ is set through the button's Click, which reaches ButtonChecked; that also fires
    // the group's Click.
    buttons_[static_cast<std::size_t>(index)]->SetChecked(true);
}

void TRadioGroup::ButtonChecked(TRadioButton* button)
{
    // Ignores checks made during Rebuild and any click from a button that is not checked.
    if (updating_ || !button->Checked()) return;
    const auto it = std::find(buttons_.begin(), buttons_.end(), button);
    itemIndex_ = static_cast<int>(it - buttons_.begin());
    Click();
}
