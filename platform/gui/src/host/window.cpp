// Forms on a display: each shown form is a JUCE window that shows the form's
// composed pixels and feeds the raw mouse and keyboard input into the
// library's dispatch, keeping the key state behind GetKeyState current.
#include "host/window.h"

#include "core/access.h"
#include "drawing/compose.h"
#include "host/display_desktop.h"
#include "host/juce_image.h"
#include "host/text.h"
#include "host/x11_above.h"
#include "host/x11_atoms.h"
#include "host/x11_paint.h"

#include "gui/input.h"
#include "gui/presentation.h"

#include <win32/desktop.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cctype>

namespace juce {
// JUCE's own step of its message loop (its platform code's entry): one
// pending event, or false when there is none.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}  // namespace juce

namespace gui::detail {

namespace {

// Maps a JUCE key press to a Win32 virtual-key code: named keys through the table, F1 to F12 by
// their offset from F1Key, and ASCII letters and digits by their upper case, because the
// virtual-key codes for letters and digits are those upper-case codes ('a', 97, gives 'A', 65).
// Any other key gives 0, which keyPressed takes as no key to press or release, only a character to
// type.
WORD VirtualKey(const juce::KeyPress& key)
{
    static const std::pair<int, WORD> table[] = {
        {juce::KeyPress::returnKey, VK_RETURN}, {juce::KeyPress::escapeKey, VK_ESCAPE}, {juce::KeyPress::tabKey, VK_TAB},
        {juce::KeyPress::spaceKey, VK_SPACE}, {juce::KeyPress::backspaceKey, VK_BACK}, {juce::KeyPress::deleteKey, VK_DELETE},
        {juce::KeyPress::insertKey, VK_INSERT}, {juce::KeyPress::homeKey, VK_HOME}, {juce::KeyPress::endKey, VK_END},
        {juce::KeyPress::pageUpKey, VK_PRIOR}, {juce::KeyPress::pageDownKey, VK_NEXT}, {juce::KeyPress::leftKey, VK_LEFT},
        {juce::KeyPress::rightKey, VK_RIGHT}, {juce::KeyPress::upKey, VK_UP}, {juce::KeyPress::downKey, VK_DOWN},
    };
    const int code = key.getKeyCode();
    for (const auto& [juceKey, vk] : table)
        if (code == juceKey) return vk;
    // F1Key + i becomes VK_F1 + i for i from 0 to 11, so F4 is F1Key + 3 and gives VK_F1 + 3.
    for (int i = 0; i < 12; ++i)
        if (code == juce::KeyPress::F1Key + i) return static_cast<WORD>(VK_F1 + i);
    // The range check keeps std::isalnum to values it is defined for, since codes of 128 and above
    // reach no branch.
    if (code >= 0 && code < 128 && std::isalnum(code)) return static_cast<WORD>(std::toupper(code));
    return 0;
}

// One window for each presented form. The form holds it as its presentation window; PresentForm
// creates it and DestroyFormWindow deletes it. Every input and each timer tick ends in Refresh,
// which brings the window in line with the form.
class FormWindow final : public juce::Component, private juce::Timer {
public:
    // Refresh runs before addToDesktop, so the window already has its picture size, and the
    // stay-on-top state is set through setAlwaysOnTop while there is no peer yet.
    explicit FormWindow(TCustomForm& form) : form_(form)
    {
        setOpaque(true);
        setWantsKeyboardFocus(true);
        Refresh();
        // A title bar for every style but bsNone; a close button only when there is a border and
        // biSystemMenu; no minimise button on dialogs; resizing only for the sizeable styles.
        int flags = juce::ComponentPeer::windowAppearsOnTaskbar;
        const TBorderIcons icons = form.BorderIcons();
        const bool dialog = form.BorderStyle() == TFormBorderStyle::bsDialog;
        if (form.BorderStyle() != TFormBorderStyle::bsNone) flags |= juce::ComponentPeer::windowHasTitleBar;
        if (form.BorderStyle() != TFormBorderStyle::bsNone && icons.Contains(biSystemMenu))
            flags |= juce::ComponentPeer::windowHasCloseButton;
        if (!dialog && icons.Contains(biMinimize)) flags |= juce::ComponentPeer::windowHasMinimiseButton;
        if (Sizeable()) flags |= juce::ComponentPeer::windowIsResizable;
        addToDesktop(flags);
        FollowForm();
        // A refresh every 25 ms carries changes made outside of input, such as from timers, to the
        // window.
        startTimer(25);
    }

    // The window goes where the form's Left and Top say; a window moved by
    // the user moves the form.
    void FollowForm()
    {
        // The window covers only the client area, so its screen position is the form's position
        // plus its frame: Left 100 with FrameLeft 4 puts the window at x 104.
        const juce::Point<int> wanted(form_.Left() + form_.FrameLeft(), form_.Top() + form_.FrameTop());
        if (wanted == placed_) return;
        placed_ = wanted;
        setTopLeftPosition(wanted);
    }
    void moved() override
    {
        const juce::Point<int> at = getPosition();
        // moved() also fires for the window's own setTopLeftPosition. A position equal to placed_
        // is one the window set itself, so it is not sent back to the form.
        if (at == placed_) return;
        placed_ = at;
        // Subtracting the frame turns the window position back into the form's Left and Top; the
        // form's size is kept.
        form_.SetBounds(at.x - form_.FrameLeft(), at.y - form_.FrameTop(), form_.Width(), form_.Height());
    }
    // A window resized by the user resizes the form, through its constraints;
    // the window then takes the size the form kept.
    void resized() override
    {
        // Nothing happens before the first picture, or when the size already matches the picture,
        // which covers the window's own FitPicture resizes.
        if (image_.Surface().empty() || juce::Point<int>(getWidth(), getHeight()) == PictureSize()) return;
        const int frameWidth = form_.FrameLeft() + form_.FrameRight(), frameHeight = form_.FrameTop() + form_.FrameBottom();
        // The window size is the client size, so the frame is added: a 300x200 window with frames
        // of 4+4 and 30+4 sets the form to 308x234. Input then calls Refresh, whose FitPicture
        // gives the window whatever size the form's constraints kept.
        Input([&] { form_.SetBounds(form_.Left(), form_.Top(), getWidth() + frameWidth, getHeight() + frameHeight); },
              juce::ModifierKeys::currentModifiers);
    }

    void Refresh()
    {
        FollowForm();
        // Asked once per change, of the window as it is, whatever a window
        // manager (or none) makes of it.
        const bool onTop = form_.FormStyle() == fsStayOnTop;
        // The change is judged against what was last requested, not against the window's current
        // state, so each change of FormStyle leads to exactly one request.
        if (onTop != askedOnTop_) {
            askedOnTop_ = onTop;
            if (juce::ComponentPeer* peer = getPeer()) {
                // The request goes to the existing native window, so the peer and its id stay the
                // same.
                SetWindowAbove(*peer, onTop);
                if (onTop) toFront(false);
            } else {
                setAlwaysOnTop(onTop);  // a window made later is made so
            }
        }
        const juce::String title = juce::String::fromUTF8(form_.Caption().c_str());
        // The name is set only when the caption differs, so unchanged ticks cost nothing.
        if (getName() != title) setName(title);
        // A new picture only after something was drawn, moved, shown or hidden.
        Application->PaintPending();
        const std::uint64_t generation = PictureGeneration();
        // The whole form is composed again when the picture generation has moved or there is no
        // picture yet; otherwise the picture already shown is kept.
        if (generation != shownGeneration_ || image_.Surface().empty()) {
            shownGeneration_ = generation;
            image_ = ComposeForm(form_);
            repaint();
        }
        // Runs on every refresh, so the window follows a change of client size even when no new
        // picture was composed.
        FitPicture();
    }

    // The window shows `area` (form client pixels) as the surfaces hold it
    // now, on the screen before this returns.
    void ShowNow(const TRect& area)
    {
        // After a change of client size the old pixels are of no use, so the whole client area is
        // composed into a picture of the new size. Otherwise only the given area is composed and
        // repainted.
        if (image_.Width() != form_.ClientWidth() || image_.Height() != form_.ClientHeight()) {
            image_.SetSize(form_.ClientWidth(), form_.ClientHeight());
            ComposeArea(form_, form_.ClientRect(), image_.Surface());
            FitPicture();
            repaint();
        } else {
            ComposeArea(form_, area, image_.Surface());
            repaint(area.Left, area.Top, area.Width(), area.Height());
        }
        if (juce::ComponentPeer* peer = getPeer()) PaintWindowNow(*peer);
    }

    void paint(juce::Graphics& g) override
    {
        const gui::Surface& s = image_.Surface();
        if (s.empty()) return;
        // The surface is drawn at 0,0 because the window is exactly the form's client area.
        g.drawImageAt(SurfaceImage(s), 0, 0);
    }

    // The event's x and y are relative to the window, which makes them client coordinates of the
    // form.
    void mouseMove(const juce::MouseEvent& e) override { Input([&] { MoveMouse(form_, e.x, e.y); }, e.mods); }
    void mouseDrag(const juce::MouseEvent& e) override { Input([&] { MoveMouse(form_, e.x, e.y); }, e.mods); }
    void mouseDown(const juce::MouseEvent& e) override
    {
        // Takes keyboard focus on a click, so the keys that follow reach keyPressed.
        grabKeyboardFocus();
        // Only a second click counts as a double click; a third click reports 3 and is an ordinary
        // press.
        Input([&] { PressMouse(form_, Button(e.mods), e.x, e.y, e.getNumberOfClicks() == 2); }, e.mods);
    }
    void mouseUp(const juce::MouseEvent& e) override { Input([&] { ReleaseMouse(form_, Button(e.mods), e.x, e.y); }, e.mods); }
    void mouseExit(const juce::MouseEvent&) override
    {
        // The pointer is cleared only if this form holds it and no control has captured the mouse,
        // so a drag that leaves the window keeps its target.
        if (Application->PointerForm() == &form_ && !Application->CaptureControl()) Application->SetPointer(nullptr, TPoint{});
    }
    // Keeps the Shift, Ctrl and Alt state current even when no other input arrives.
    void modifierKeysChanged(const juce::ModifierKeys& mods) override { Modifiers(mods); }
    bool keyPressed(const juce::KeyPress& key) override
    {
        // Each JUCE key press becomes a press, a typed character and a release, in that order.
        // Shift+a gives vk 'A' and ch 'A': PressKey('A'), TypeChar('A'), ReleaseKey('A').
        const WORD vk = VirtualKey(key);
        const juce::juce_wchar ch = key.getTextCharacter();
        Input(
            [&] {
                if (vk != 0) PressKey(form_, vk);
                // Backspace is typed as '\b'. Apart from that, only printable ASCII from 32 to 126
                // is typed, and any other character is dropped.
                if (vk == VK_BACK) TypeChar(form_, '\b');
                else if (ch >= 32 && ch < 127) TypeChar(form_, static_cast<char>(ch));
                if (vk != 0) ReleaseKey(form_, vk);
            },
            key.getModifiers());
        // Reporting the key as used keeps JUCE from offering it to any other handler.
        return true;
    }
    void userTriedToCloseWindow() override
    {
        // The close box does not close the window itself; it is handed to the form as input.
        Input([&] { CloseBox(form_); }, juce::ModifierKeys::currentModifiers);
    }

private:
    bool Sizeable() const
    {
        return form_.BorderStyle() == TFormBorderStyle::bsSizeable || form_.BorderStyle() == TFormBorderStyle::bsSizeToolWin;
    }
    // The window's size for the picture (a window is never empty).
    juce::Point<int> PictureSize() const { return {std::max(1, image_.Width()), std::max(1, image_.Height())}; }
    void FitPicture()
    {
        const juce::Point<int> size = PictureSize();
        if (getWidth() != size.x || getHeight() != size.y) setSize(size.x, size.y);
    }
    // Right takes precedence over middle, and middle over left.
    static TMouseButton Button(const juce::ModifierKeys& mods)
    {
        return mods.isRightButtonDown() ? mbRight : mods.isMiddleButtonDown() ? mbMiddle : mbLeft;
    }
    // Writes the modifier state into the desktop's key table, which GetKeyState reads.
    static void Modifiers(const juce::ModifierKeys& mods)
    {
        win32::Desktop& desktop = win32::CurrentDesktop();
        desktop.SetKeyDown(VK_SHIFT, mods.isShiftDown());
        desktop.SetKeyDown(VK_CONTROL, mods.isCtrlDown());
        desktop.SetKeyDown(VK_MENU, mods.isAltDown());
    }
    template <class Work>
    void Input(Work work, const juce::ModifierKeys& mods)
    {
        // The modifiers are stored before the work, so the handlers see the keys as they were at
        // this event.
        Modifiers(mods);
        try {
            work();
        } catch (...) {
            Application->HandleException(&form_);
        }
        Refresh();
    }
    void timerCallback() override { Refresh(); }

    TCustomForm& form_;
    TBitmap image_;
    // Starts far away from any usual position, so the first FollowForm places the window.
    juce::Point<int> placed_{-1000000, -1000000};
    // Together with the empty image, this makes the first Refresh compose the form whatever the
    // generation is.
    std::uint64_t shownGeneration_ = 0;
    bool askedOnTop_ = false;  // what the window was last asked to be
};

FormWindow* WindowOf(TCustomForm& form)
{
    // The form stores the window as a juce::Component pointer, so it is cast back. The result is
    // null when the form has no window.
    return static_cast<FormWindow*>(static_cast<juce::Component*>(form.PresentationWindow()));
}

}  // namespace

void StartPresentation()
{
    // Runs once only; later calls return at once. The X atoms and JUCE are set up before the
    // display desktop is installed.
    static bool started = false;
    if (started) return;
    started = true;
    MakeWindowManagerAtoms();
    EnsureJuce();
    win32::InstallDesktop(MakeDisplayDesktop());
}

void PumpEvents(int maxMs)
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    // Before JUCE's message manager exists there is nothing to pump.
    if (!mm) return;
    // What is there now, without the idle sleep of a timed run.
    if (maxMs <= 0) {
        // Dispatches at most 64 pending events and stops at the first empty queue, so a steady
        // stream of events cannot hold the caller.
        for (int i = 0; i < 64 && juce::dispatchNextMessageOnSystemQueue(true); ++i) {}
        return;
    }
    mm->runDispatchLoopUntil(maxMs);
}

void SetSystemClipboard(std::string_view text)
{
    // The length is passed explicitly, so the view needs no terminating null.
    juce::SystemClipboard::copyTextToClipboard(juce::String::fromUTF8(text.data(), static_cast<int>(text.size())));
}

std::string SystemClipboard()
{
    return juce::SystemClipboard::getTextFromClipboard().toStdString();
}

void PresentForm(TCustomForm& form)
{
    // When the application is not presenting, forms get no windows.
    if (!Application->Presenting()) return;
    FormWindow* window = WindowOf(form);
    if (!window) {
        // The window is created on first show and kept by the form; later shows reuse it.
        window = new FormWindow(form);
        form.SetPresentationWindow(static_cast<juce::Component*>(window));
    }
    window->setVisible(true);
    // toFront(true) also activates the window, so it takes keyboard focus.
    window->toFront(true);
}

void HideFormWindow(TCustomForm& form)
{
    // Hiding keeps the window, so the next PresentForm shows the same one.
    if (FormWindow* window = WindowOf(form)) window->setVisible(false);
}

void ShowNow(TControl& control)
{
    if (!Application->Presenting()) return;
    TCustomForm* form = control.ParentForm();
    FormWindow* window = form ? WindowOf(*form) : nullptr;
    // Nothing is shown when the control is on no form, or when the form's window is missing or
    // hidden.
    if (!window || !window->isVisible()) return;
    const TPoint origin = control.FormOrigin();
    // The form itself stands for its whole client area; any other control stands for its own
    // rectangle at its origin within the form.
    const TRect area = &control == form ? form->ClientRect() : Bounds(origin.X, origin.Y, control.Width(), control.Height());
    window->ShowNow(area);
}

void DestroyFormWindow(TCustomForm& form)
{
    // delete on null does nothing. The pointer is cleared so WindowOf cannot return the deleted
    // window.
    delete WindowOf(form);
    form.SetPresentationWindow(nullptr);
}

}  // namespace gui::detail
