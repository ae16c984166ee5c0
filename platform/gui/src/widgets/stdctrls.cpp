// Labels, push buttons, single-line edits, memos and the clipboard.
#include "core/access.h"
#include "host/window.h"
#include "widgets/look.h"
#include "widgets/property.h"

#include "gui/forms.h"
#include "gui/stdctrls.h"

#include <win32/desktop.h>

#include <algorithm>

using gui::detail::Fill;

// ---- TLabel ----

TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner)
{
    SetBounds(0, 0, 65, 17);
}

void TLabel::SetAutoSize(bool v)
{
    if (v == autoSize_) return;
    autoSize_ = v;
    // Turning auto-size on resizes at once; turning it off keeps the current bounds, since
    // AdjustSize does nothing then.
    AdjustSize();
}

void TLabel::SetAlignment(TAlignment a)
{
    gui::detail::StoreAndRepaint(*this, alignment_, a);
}

void TLabel::SetLayout(TTextLayout l)
{
    gui::detail::StoreAndRepaint(*this, layout_, l);
}

void TLabel::SetTransparent(bool v)
{
    gui::detail::StoreAndRepaint(*this, transparent_, v);
}

void TLabel::SetWordWrap(bool v)
{
    if (v == wordWrap_) return;
    wordWrap_ = v;
    // Wrapping changes the rows, so an auto-sized label is re-measured and every label repainted.
    AdjustSize();
    Invalidate();
}

void TLabel::AdjustSize()
{
    // Not while loading; the measuring canvas takes the label's font so its widths match Paint.
    if (!autoSize_ || ComponentState().Contains(csLoading)) return;
    TCanvas measure;
    measure.Font()->Assign(*Font());
    // Word-wrapped, the width stays and the height follows the rows; else
    // the widest row gives the width. An empty caption keeps the height of
    // a line and the width.
    const std::string shown = gui::detail::ParseCaption(Caption()).text;
    const auto rows = gui::detail::TextRows(measure, shown, Width(), wordWrap_);
    int width = 0;
    for (const gui::detail::TextRow& row : rows) width = std::max(width, measure.TextWidth(std::string_view(shown).substr(row.start, row.length)));
    const int height = static_cast<int>(rows.size()) * measure.TextHeight(" ");
    // Example: two rows of 15-pixel lines give height 30; an empty caption still has one empty
    // row, so it stays one line high.
    SetBounds(Left(), Top(), wordWrap_ || Caption().empty() ? Width() : width, height);
}

void TLabel::WndProc(TMessage& m)
{
    // Text and font changes re-measure before the base class handles the message.
    if (m.Msg == CM_TEXTCHANGED || m.Msg == CM_FONTCHANGED) AdjustSize();
    TGraphicControl::WndProc(m);
}

void TLabel::Paint()
{
    TCanvas& canvas = *Canvas();
    const TRect client = ClientRect();
    if (!transparent_) Fill(canvas, client, Color());
    canvas.Font()->Assign(*Font());
    const gui::detail::ShownCaption caption = gui::detail::ParseCaption(Caption());
    const auto rows = gui::detail::TextRows(canvas, caption.text, client.Width(), wordWrap_);
    const int rowHeight = canvas.TextHeight(" ");
    const int height = static_cast<int>(rows.size()) * rowHeight;
    int y = 0;
    // Example: client height 40 and two 15-pixel rows give y 5 when centred and 10 at the bottom;
    // text taller than the client gives a negative y.
    if (layout_ == tlCenter) y = (client.Height() - height) / 2;
    else if (layout_ == tlBottom) y = client.Height() - height;
    for (const gui::detail::TextRow& row : rows) {
        // Each row gets its own accelerator index, so the underline lands only in the row holding
        // the marked character.
        const gui::detail::ShownCaption shown = gui::detail::RowOf(caption, row);
        const int width = canvas.TextWidth(shown.text);
        int x = 0;
        if (alignment_ == taCenter) x = (client.Width() - width) / 2;
        else if (alignment_ == taRightJustify) x = client.Width() - width;
        gui::detail::CaptionText(canvas, *Font(), Enabled(), x, y, shown);
        y += rowHeight;
    }
}

// ---- TButton ----

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner)
{
    // Clicks come from the button's own press and release; a double-click
    // is two presses.
    SetControlStyle(TControlStyle{csCaptureMouse, csSetCaption});
    SetColor(clBtnFace);
    SetParentColor(false);
    SetTabStop(true);
    SetBounds(0, 0, 75, 25);
}

void TButton::SetDefault(bool v)
{
    gui::detail::StoreAndRepaint(*this, default_, v);
}

void TButton::Click()
{
    // The form's modal result is set before the base class's Click.
    if (TCustomForm* form = ParentForm(); form && modalResult_ != mrNone) form->SetModalResult(modalResult_);
    TWinControl::Click();
}

void TButton::WndProc(TMessage& m)
{
    // A dialog character matching the caption's accelerator clicks the button when it can take the
    // focus; Result 1 marks the character as used.
    if (m.Msg == CM_DIALOGCHAR && gui::detail::IsAccel(m.WParam, Caption()) && CanFocus()) {
        Click();
        m.Result = 1;
        return;
    }
    // The dialog code tells whether this button is the default push button.
    if (gui::detail::FocusLookMessage(*this, m, DLGC_BUTTON | (default_ ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON))) return;
    // Losing the focus cancels both the mouse press and the space press, so no later release
    // clicks and the face stops drawing sunken.
    if (m.Msg == WM_KILLFOCUS) pressed_ = spacePressed_ = false;
    TWinControl::WndProc(m);
}

void TButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft) {
        SetFocus();
        pressed_ = true;
        Invalidate();
    }
    TWinControl::MouseDown(Button, Shift, X, Y);
}

void TButton::MouseMove(TShiftState Shift, int X, int Y)
{
    // While held, every move repaints: the face is sunken only while the cursor is inside.
    if (pressed_) Invalidate();
    TWinControl::MouseMove(Shift, X, Y);
}

void TButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft && pressed_) {
        pressed_ = false;
        Invalidate();
        // Released outside the button, the press is dropped without a click.
        if (ClientRect().Contains(TPoint{X, Y})) Click();
    }
    TWinControl::MouseUp(Button, Shift, X, Y);
}

void TButton::KeyDown(Word& Key, TShiftState Shift)
{
    TWinControl::KeyDown(Key, Shift);
    if (Key == VK_SPACE) {
        spacePressed_ = true;
        Invalidate();
    }
}

void TButton::KeyUp(Word& Key, TShiftState Shift)
{
    TWinControl::KeyUp(Key, Shift);
    // Only a release that follows this button's own space press clicks.
    if (Key == VK_SPACE && spacePressed_) {
        spacePressed_ = false;
        Invalidate();
        Click();
    }
}

void TButton::PaintWindow(TCanvas& canvas)
{
    TRect r = ClientRect();
    // Sunken while space is held, or while the left button is held with the mouse captured and the
    // cursor inside the client area.
    const bool pressed = spacePressed_ || (pressed_ && MouseCapture() && ClientRect().Contains(ScreenToClient(Mouse->CursorPos())));
    const TCustomForm* form = ParentForm();
    // Drawn as default when focused, or when marked default and the form's active control is not a
    // button.
    const bool isDefault = Focused() || (default_ && form && !dynamic_cast<TButton*>(form->ActiveControl()));
    if (isDefault) r = gui::detail::Frame3D(canvas, r, clBlack, clBlack);
    r = gui::detail::ButtonFace(canvas, r, pressed);
    const gui::detail::ShownCaption caption = gui::detail::ParseCaption(Caption());
    canvas.Font()->Assign(*Font());
    const TPoint size = canvas.TextExtent(caption.text);
    const int shift = pressed ? 1 : 0;
    // The caption is centred in the face and moves one pixel right and down when pressed.
    gui::detail::CaptionText(canvas, *Font(), Enabled(), r.Left + (r.Width() - size.X) / 2 + shift,
                             r.Top + (r.Height() - size.Y) / 2 + shift, caption);
    if (Focused()) {
        canvas.Brush()->Style = TBrushStyle::bsSolid;
        canvas.Brush()->Color = clGray;
        canvas.FrameRect(TRect{r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2});
    }
}

// ---- TEdit ----

TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner)
{
    SetColor(clWindow);
    SetParentColor(false);
    SetTabStop(true);
    SetBounds(0, 0, 121, 21);
}

void TEdit::SetSelStart(int v)
{
    // Clamped into [0, text length]; setting the start always collapses the selection.
    selStart_ = std::clamp(v, 0, static_cast<int>(Text().size()));
    selLength_ = 0;
    Invalidate();
}

void TEdit::SetSelLength(int v)
{
    // Example: a text of 5 with start 3 clamps a length of 10 to 2.
    selLength_ = std::clamp(v, 0, static_cast<int>(Text().size()) - selStart_);
    Invalidate();
}

void TEdit::SelectAll()
{
    selStart_ = 0;
    selLength_ = static_cast<int>(Text().size());
    Invalidate();
}

void TEdit::ReplaceSelection(std::string_view text)
{
    if (readOnly_) return;
    const std::string& old = Text();
    const std::size_t start = static_cast<std::size_t>(selStart_);
    const std::size_t kept = old.size() - static_cast<std::size_t>(selLength_);
    if (maxLength_ > 0) {
        // Example: max length 5 and a text of 4 with 1 selected leave kept at 3, so at most 2
        // characters go in.
        const std::size_t room = static_cast<std::size_t>(maxLength_) > kept ? static_cast<std::size_t>(maxLength_) - kept : 0;
        text = text.substr(0, std::min(room, text.size()));
    }
    // With nothing inserted and nothing selected, the text is left alone.
    if (text.empty() && selLength_ == 0) return;
    std::string next = old.substr(0, start);
    next += text;
    next += old.substr(start + static_cast<std::size_t>(selLength_));
    const int caret = static_cast<int>(start + text.size());
    SetText(next);
    // The caret lands after the inserted text and is set after SetText.
    selStart_ = caret;
    selLength_ = 0;
    Invalidate();
}

void TEdit::PasteText(std::string_view text)
{
    // One line: the paste ends at the first line break.
    ReplaceSelection(text.substr(0, std::min(text.find_first_of("\r\n"), text.size())));
}

void TEdit::PasteFromClipboard()
{
    PasteText(ClipboardText());
}

void TEdit::WndProc(TMessage& m)
{
    switch (m.Msg) {
    case WM_GETDLGCODE:
        m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_HASSETSEL;
        return;
    case CM_TEXTCHANGED:
        // A text set from outside may be shorter: start 8 with length 2 on a 5-character text
        // becomes start 5 with length 0, before OnChange fires.
        selStart_ = std::min(selStart_, static_cast<int>(Text().size()));
        selLength_ = std::min(selLength_, static_cast<int>(Text().size()) - selStart_);
        TWinControl::WndProc(m);
        InvokeEvent(OnChange, this);
        return;
    case CM_EXIT:
        TWinControl::WndProc(m);
        // Repaint so the caret or selection, drawn only while focused, disappears.
        Invalidate();
        return;
    default:
        TWinControl::WndProc(m);
    }
}

void TEdit::DoEnter()
{
    SelectAll();
    TWinControl::DoEnter();
}

void TEdit::KeyDown(Word& Key, TShiftState Shift)
{
    TWinControl::KeyDown(Key, Shift);
    const int length = static_cast<int>(Text().size());
    const int caret = selStart_ + selLength_;
    switch (Key) {
    // With a selection the arrows collapse it to its start or end; otherwise the caret moves one
    // step, with SetSelStart clamping it at both ends.
    case VK_LEFT: SetSelStart(selLength_ > 0 ? selStart_ : caret - 1); break;
    case VK_RIGHT: SetSelStart(selLength_ > 0 ? caret : caret + 1); break;
    case VK_HOME: SetSelStart(0); break;
    case VK_END: SetSelStart(length); break;
    case VK_DELETE:
        // An empty selection widens to the next character so Delete removes it; at the end it
        // stays empty and ReplaceSelection does nothing.
        if (selLength_ == 0 && selStart_ < length) selLength_ = 1;
        ReplaceSelection("");
        break;
    default: break;
    }
}

void TEdit::KeyPress(char& Key)
{
    TWinControl::KeyPress(Key);
    const unsigned char c = static_cast<unsigned char>(Key);
    if (c == 0) return;
    if (c == '\b') {
        // Backspace widens an empty selection to the preceding character before removing it.
        if (selLength_ == 0 && selStart_ > 0) {
            --selStart_;
            selLength_ = 1;
        }
        ReplaceSelection("");
    } else if (c == 22) {  // Ctrl+V
        PasteFromClipboard();
    } else if (c == 3 || c == 24) {  // Ctrl+C, Ctrl+X
        SetClipboardText(Text().substr(static_cast<std::size_t>(selStart_), static_cast<std::size_t>(selLength_)));
        if (c == 24) ReplaceSelection("");
    } else if (c == 1) {  // Ctrl+A
        SelectAll();
    } else if (c >= 32) {
        ReplaceSelection(std::string_view(&Key, 1));
    }
}

void TEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft) {
        // A click that gives the edit the focus leaves the selection as entering made it; only
        // later clicks move the caret.
        const bool entering = !Focused();
        SetFocus();
        if (!entering) {
            // The caret goes to the character boundary nearest the press.
            TCanvas measure;
            measure.Font()->Assign(*Font());
            int best = 0;
            // The 3 is the text's left edge in PaintWindow, two one-pixel frames plus one; ties
            // keep the earlier boundary.
            for (int i = 0; i <= static_cast<int>(Text().size()); ++i)
                if (std::abs(3 + measure.TextWidth(std::string_view(Text()).substr(0, static_cast<std::size_t>(i))) - X) <
                    std::abs(3 + measure.TextWidth(std::string_view(Text()).substr(0, static_cast<std::size_t>(best))) - X))
                    best = i;
            SetSelStart(best);
        }
    }
    TWinControl::MouseDown(Button, Shift, X, Y);
}

void TEdit::PaintWindow(TCanvas& canvas)
{
    TRect r = ClientRect();
    Fill(canvas, r, Color());
    r = gui::detail::Frame3D(canvas, r, clBtnShadow, clBtnHighlight);
    r = gui::detail::Frame3D(canvas, r, cl3DDkShadow, cl3DLight);
    canvas.Font()->Assign(*Font());
    const std::string_view text = Text();
    const int y = r.Top + (r.Height() - canvas.TextHeight("0")) / 2;
    const int x = r.Left + 1;
    const auto prefix = [&](int n) { return canvas.TextWidth(text.substr(0, static_cast<std::size_t>(n))); };
    // The full text is drawn first; the selection is then filled and its text drawn again over it
    // in highlight colours.
    gui::detail::PlainText(canvas, *Font(), Enabled(), x, y, text);
    if (!Focused()) return;
    if (selLength_ > 0) {
        const TRect sel{x + prefix(selStart_), y, x + prefix(selStart_ + selLength_), y + canvas.TextHeight("0")};
        Fill(canvas, sel, clHighlight);
        canvas.Font()->SetColor(clHighlightText);
        canvas.Brush()->Style = TBrushStyle::bsClear;
        canvas.TextOut(sel.Left, y, text.substr(static_cast<std::size_t>(selStart_), static_cast<std::size_t>(selLength_)));
    } else {
        // With no selection, a one-pixel caret line is drawn at the boundary, as high as the text.
        canvas.Pen()->Color = clWindowText;
        const int cx = x + prefix(selStart_);
        canvas.MoveTo(cx, y);
        canvas.LineTo(cx, y + canvas.TextHeight("0"));
    }
}

// ---- TMemo ----

TMemo::TMemo(TComponent* AOwner) : TWinControl(AOwner)
{
    SetColor(clWindow);
    SetParentColor(false);
    SetTabStop(true);
    SetBounds(0, 0, 185, 89);
    // Any change to the lines repaints and fires OnChange.
    lines_.OnChange = [this] {
        Invalidate();
        InvokeEvent(OnChange, this);
    };
}

void TMemo::SetWordWrap(bool v)
{
    gui::detail::StoreAndRepaint(*this, wordWrap_, v);
}

std::vector<std::string> TMemo::ShownRows()
{
    TCanvas measure;
    measure.Font()->Assign(*Font());
    std::vector<std::string> rows;
    for (int i = 0; i < lines_.Count(); ++i) {
        const std::string_view line = lines_[i];
        // Each line wraps on its own in the width less 8; unwrapped, a line is one row unless it
        // holds a break.
        for (const gui::detail::TextRow& row : gui::detail::TextRows(measure, line, Width() - 8, wordWrap_))
            rows.emplace_back(line.substr(row.start, row.length));
    }
    return rows;
}

void TMemo::WndProc(TMessage& m)
{
    switch (m.Msg) {
    case WM_GETDLGCODE:
        m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTALLKEYS;
        return;
    case CM_TEXTCHANGED:
        // The text goes to the lines, whose OnChange repaints; the base class does not see this
        // message.
        lines_.SetText(Text());
        return;
    case CM_FONTCHANGED:
        TWinControl::WndProc(m);
        // The rows depend on the font, so a new font repaints.
        Invalidate();
        return;
    default:
        TWinControl::WndProc(m);
    }
}

void TMemo::KeyDown(Word& Key, TShiftState Shift)
{
    TWinControl::KeyDown(Key, Shift);
    // Enter starts a new empty last line; typing always edits the last line.
    if (Key == VK_RETURN && !readOnly_) lines_.Add("");
}

void TMemo::KeyPress(char& Key)
{
    TWinControl::KeyPress(Key);
    const unsigned char c = static_cast<unsigned char>(Key);
    if (readOnly_ || c == 0) return;
    // An empty memo gets a first line before typing or backspace.
    if (lines_.Count() == 0 && (c >= 32 || c == '\b')) lines_.Add("");
    const int last = lines_.Count() - 1;
    if (c == '\b') {
        std::string line = lines_[last];
        if (!line.empty()) {
            line.pop_back();
            lines_.SetStrings(last, line);
        } else if (last > 0) {
            lines_.Delete(last);
        }
    } else if (c >= 32) {
        lines_.SetStrings(last, lines_[last] + Key);
    }
}

void TMemo::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft) SetFocus();
    TWinControl::MouseDown(Button, Shift, X, Y);
}

void TMemo::PaintWindow(TCanvas& canvas)
{
    TRect r = ClientRect();
    Fill(canvas, r, Color());
    r = gui::detail::Frame3D(canvas, gui::detail::Frame3D(canvas, r, clBtnShadow, clBtnHighlight), cl3DDkShadow, cl3DLight);
    canvas.Font()->Assign(*Font());
    const int rowHeight = canvas.TextHeight("0");
    int y = r.Top + 1;
    for (const std::string& row : ShownRows()) {
        // Rows below the frame are not drawn, and TextRect clips the last partial row.
        if (y >= r.Bottom) break;
        canvas.Brush()->Style = TBrushStyle::bsClear;
        canvas.TextRect(r, r.Left + 2, y, row);
        y += rowHeight;
    }
}

// ---- clipboard ----

namespace {
std::string& Clipboard()
{
    // The program's own clipboard, kept for the life of the process.
    static std::string text;
    return text;
}
}  // namespace

// On a display the system's clipboard; headless one of the program's own.
void SetClipboardText(std::string_view text)
{
    if (Application->Presenting()) gui::detail::SetSystemClipboard(text);
    else Clipboard() = text;
}

std::string ClipboardText()
{
    return Application->Presenting() ? gui::detail::SystemClipboard() : Clipboard();
}
