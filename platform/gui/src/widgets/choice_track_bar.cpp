// Track bars: a channel with its ticks and a thumb, moved by keys and the mouse.
#include "widgets/look.h"
#include "widgets/property.h"

#include "gui/choice.h"

#include <win32/desktop.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

using gui::detail::Fill;
using gui::detail::Frame3D;

namespace {

constexpr int kChannelInset = 8;  // from each end to the first and last position
constexpr int kThumbHalf = 5;     // thumb 11 wide along the channel
constexpr int kThumbDepth = 20;   // and 20 across it

}  // namespace

TTrackBar::TTrackBar(TComponent* AOwner) : TWinControl(AOwner)
{
    SetControlStyle(TControlStyle{csCaptureMouse, csSetCaption});
    SetTabStop(true);
    SetBounds(0, 0, 150, 45);
}

// The pixels between the first and last position along the channel: a width of 150 gives 150 - 16
// - 1 = 133. It is at least 1, so the divisions by it are defined.
int TTrackBar::Travel() const
{
    return std::max(1, (orientation_ == trHorizontal ? Width() : Height()) - 2 * kChannelInset - 1);
}

void TTrackBar::SetRange(int min, int max)
{
    // A maximum below the minimum is raised to the minimum. The position is clamped again
    // afterwards, which fires OnChange if it moved.
    if (max < min) max = min;
    min_ = min;
    max_ = max;
    Invalidate();
    SetPosition(position_);
}

// Raising the minimum pushes the maximum up with it, and SetMax pulls the minimum down, so neither
// setter fails.
void TTrackBar::SetMin(int v) { SetRange(v, std::max(v, max_)); }
void TTrackBar::SetMax(int v) { SetRange(std::min(v, min_), v); }

void TTrackBar::SetPosition(int v)
{
    // OnChange fires only when the clamped position differs from the current one.
    v = std::clamp(v, min_, max_);
    if (v == position_) return;
    position_ = v;
    Invalidate();
    InvokeEvent(OnChange, this);
}

void TTrackBar::SetFrequency(int v)
{
    // The frequency is at least 1, so the tick loop in PaintWindow always moves on.
    gui::detail::StoreAndRepaint(*this, frequency_, std::max(1, v));
}

void TTrackBar::SetTickStyle(TTickStyle s)
{
    gui::detail::StoreAndRepaint(*this, tickStyle_, s);
}

void TTrackBar::SetOrientation(TTrackBarOrientation o)
{
    gui::detail::StoreAndRepaint(*this, orientation_, o);
}

TRect TTrackBar::ThumbRect() const
{
    // The range is held in 64 bits, so max_ - min_ cannot overflow.
    const std::int64_t range = std::int64_t{max_} - min_;
    // With a range of 0 to 10, position 5 and a width of 150, along is 8 + llround(66.5) = 75, so
    // the thumb spans 70 to 81, and 2 to 22 across.
    const int along = kChannelInset + (range == 0 ? 0 : static_cast<int>(std::llround(static_cast<double>(position_ - min_) * Travel() / range)));
    if (orientation_ == trHorizontal) return TRect{along - kThumbHalf, 2, along + kThumbHalf + 1, 2 + kThumbDepth};
    return TRect{2, along - kThumbHalf, 2 + kThumbDepth, along + kThumbHalf + 1};
}

int TTrackBar::PositionAt(int x, int y) const
{
    const int along = (orientation_ == trHorizontal ? x : y) - kChannelInset;
    const std::int64_t range = std::int64_t{max_} - min_;
    // The inverse of ThumbRect: x 75 gives along 67, and 67 * 10 / 133 rounds to 5. Values beyond
    // the channel are clamped to the range.
    const std::int64_t v = min_ + std::llround(static_cast<double>(along) * range / Travel());
    return static_cast<int>(std::clamp<std::int64_t>(v, min_, max_));
}

void TTrackBar::WndProc(TMessage& m)
{
    if (!gui::detail::FocusLookMessage(*this, m, DLGC_WANTARROWS)) TWinControl::WndProc(m);
}

void TTrackBar::KeyDown(Word& Key, TShiftState Shift)
{
    TWinControl::KeyDown(Key, Shift);
    switch (Key) {
    case VK_LEFT:
    // Left and Up lower the position, Right and Down raise it; every step is clamped by
    // SetPosition.
    case VK_UP: SetPosition(position_ - lineSize_); break;
    case VK_RIGHT:
    case VK_DOWN: SetPosition(position_ + lineSize_); break;
    case VK_PRIOR: SetPosition(position_ - pageSize_); break;
    case VK_NEXT: SetPosition(position_ + pageSize_); break;
    case VK_HOME: SetPosition(min_); break;
    case VK_END: SetPosition(max_); break;
    default: break;
    }
}

void TTrackBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft) {
        SetFocus();
        if (ThumbRect().Contains(TPoint{X, Y})) {
            dragging_ = true;
        } else {
            // A page towards the press.
            const int target = PositionAt(X, Y);
            // A press away from the thumb moves at most one page towards the press and never past
            // it: from 10, with a page of 5 and a target of 30, it goes to 15.
            SetPosition(target < position_ ? std::max(target, position_ - pageSize_) : std::min(target, position_ + pageSize_));
        }
    }
    TWinControl::MouseDown(Button, Shift, X, Y);
}

void TTrackBar::MouseMove(TShiftState Shift, int X, int Y)
{
    // With the mouse captured, dragging follows the pointer even outside the control.
    if (dragging_) SetPosition(PositionAt(X, Y));
    TWinControl::MouseMove(Shift, X, Y);
}

void TTrackBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft) dragging_ = false;
    TWinControl::MouseUp(Button, Shift, X, Y);
}

void TTrackBar::PaintWindow(TCanvas& canvas)
{
    Fill(canvas, ClientRect(), Color());
    const bool horizontal = orientation_ == trHorizontal;
    // The channel is 4 pixels thick, centred on the thumb's middle at 12.
    const int centre = 2 + kThumbDepth / 2;
    // The channel reaches 2 pixels before the first position and 3 past the last, so the thumb's
    // ends stay over it.
    const int from = kChannelInset - 2, to = kChannelInset + Travel() + 3;
    const TRect channel = horizontal ? TRect{from, centre - 2, to, centre + 2} : TRect{centre - 2, from, centre + 2, to};
    Fill(canvas, channel, clWindow);
    Frame3D(canvas, channel, clBtnShadow, clBtnHighlight);
    // Ticks are drawn only with tsAuto and a nonzero range, one for every frequency_ values from
    // the minimum, in a 3-pixel line just below the thumb.
    if (tickStyle_ == TTickStyle::tsAuto && max_ > min_) {
        canvas.Pen()->Color = clWindowText;
        for (std::int64_t v = min_; v <= max_; v += frequency_) {
            const int along = kChannelInset + static_cast<int>((v - min_) * Travel() / (std::int64_t{max_} - min_));
            const int edge = 2 + kThumbDepth + 2;
            if (horizontal) {
                canvas.MoveTo(along, edge);
                canvas.LineTo(along, edge + 3);
            } else {
                canvas.MoveTo(edge, along);
                canvas.LineTo(edge + 3, along);
            }
        }
    }
    gui::detail::ButtonFace(canvas, ThumbRect(), false);
    if (Focused()) {
        canvas.Brush()->Style = TBrushStyle::bsSolid;
        canvas.Brush()->Color = clGray;
        canvas.FrameRect(ClientRect());
    }
}
