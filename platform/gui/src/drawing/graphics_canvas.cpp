// The canvas: GDI's raster rules on 32-bit surfaces. Lines exclude their end
// point and clip per pixel; rectangles, fills, polygons and copies are exact;
// ellipses, arcs and wide pens are close approximations.
#include "gui/graphics.h"
#include "core/access.h"
#include "host/text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

using gui::Surface;
using gui::ToPixel;

namespace {

// Keeps the low 24 bits, so that every result built with ~ has a zero top byte; operations that
// only combine pen and destination (Merge, Mask, Xor) keep whatever top bits their inputs carry.
constexpr std::uint32_t kMask = 0x00FFFFFF;

// Turns a TColor into a surface pixel once per drawing call, through ColorToRGB and then ToPixel.
std::uint32_t Resolve(TColor c)
{
    return ToPixel(ColorToRGB(c));
}

// Combines a pen pixel with the destination pixel for one pen mode; an unknown mode copies the
// pen. Example for pmXor: pen 0x0000FF over 0x00FF00 gives 0x00FFFF, and a second pass with the
// same pen gives 0x00FF00 back.
std::uint32_t PenMix(TPenMode mode, std::uint32_t dst, std::uint32_t pen)
{
    switch (mode) {
    case pmBlack: return 0;
    case pmWhite: return kMask;
    case pmNop: return dst;
    case pmNot: return ~dst & kMask;
    case pmNotCopy: return ~pen & kMask;
    case pmMergePenNot: return (pen | ~dst) & kMask;
    case pmMaskPenNot: return pen & ~dst & kMask;
    case pmMergeNotPen: return (~pen | dst) & kMask;
    case pmMaskNotPen: return ~pen & dst & kMask;
    case pmMerge: return pen | dst;
    case pmNotMerge: return ~(pen | dst) & kMask;
    case pmMask: return pen & dst;
    case pmNotMask: return ~(pen & dst) & kMask;
    case pmXor: return pen ^ dst;
    case pmNotXor: return ~(pen ^ dst) & kMask;
    case pmCopy:
    default: return pen;
    }
}

// The raster operations that take only source and destination, with d the destination and s the
// source pixel; any other code copies the source.
std::uint32_t Rop(DWORD rop, std::uint32_t d, std::uint32_t s)
{
    switch (rop) {
    case SRCPAINT: return d | s;
    case SRCAND: return d & s;
    case SRCINVERT: return d ^ s;
    case SRCERASE: return s & ~d & kMask;
    case NOTSRCCOPY: return ~s & kMask;
    case NOTSRCERASE: return ~(d | s) & kMask;
    case MERGEPAINT: return (~s & kMask) | d;
    case DSTINVERT: return ~d & kMask;
    case BLACKNESS: return 0;
    case WHITENESS: return kMask;
    case SRCCOPY:
    default: return s;
    }
}

}  // namespace

// ---- the drawing context: a surface seen through origin and clip ----

namespace {

// One drawing call's view of the target: callers pass canvas coordinates, every method adds
// t_.origin to reach surface coordinates and tests them against clip_ before it writes.
class Raster {
public:
    // The colours are resolved once: they do not change while one drawing runs.
    Raster(const CanvasTarget& t, TPen& pen, TBrush& brush)
        : t_(t), pen_(pen), brush_(brush), penPixel_(Resolve(pen.Color)), brushPixel_(Resolve(brush.Color))
    {
        // clip_ is bounded by the surface, so any pixel that passes the clip lies inside the rows.
        // Without a surface, ok() fails before clip_ is ever read.
        if (t_.surface) clip_ = IntersectRect(t_.clip, TRect{0, 0, t_.surface->width(), t_.surface->height()});
    }
    // Each TCanvas entry point checks this before drawing; an empty clip means nothing can be
    // written.
    bool ok() const { return t_.surface && !clip_.IsEmpty(); }
    // Half-open: Right and Bottom are outside.
    bool inClip(int sx, int sy) const { return sx >= clip_.Left && sx < clip_.Right && sy >= clip_.Top && sy < clip_.Bottom; }

    // Draws a w by w square. off = (w-1)/2 centres odd widths: width 3 covers x-1..x+1, and width
    // 4 covers x-1..x+2. A width of zero or less counts as 1.
    void plotPen(int x, int y)
    {
        const int w = std::max(1, pen_.Width);
        const int off = (w - 1) / 2;
        for (int j = 0; j < w; ++j)
            for (int i = 0; i < w; ++i) {
                const int sx = x - off + i + t_.origin.X, sy = y - off + j + t_.origin.Y;
                if (inClip(sx, sy)) penPixel(t_.surface->row(sy)[sx]);
            }
    }
    // pmCopy skips PenMix because the result does not depend on the destination.
    void penPixel(std::uint32_t& d) const { d = pen_.Mode == pmCopy ? penPixel_ : PenMix(pen_.Mode, d, penPixel_); }
    // A one-pixel pen over canvas pixels x0..x1-1 of row y, clipped once.
    void penSpan(int x0, int x1, int y)
    {
        const int sy = y + t_.origin.Y;
        if (sy < clip_.Top || sy >= clip_.Bottom) return;
        // The span is cut to the clip once, so the inner loop needs no per-pixel test; pmNop
        // leaves the row untouched.
        const int sx0 = std::max(x0 + t_.origin.X, clip_.Left), sx1 = std::min(x1 + t_.origin.X, clip_.Right);
        if (sx0 >= sx1) return;
        std::uint32_t* row = t_.surface->row(sy);
        if (pen_.Mode == pmCopy) std::fill(row + sx0, row + sx1, penPixel_);
        else if (pen_.Mode != pmNop)
            for (int sx = sx0; sx < sx1; ++sx) row[sx] = PenMix(pen_.Mode, row[sx], penPixel_);
    }
    // A one-pixel pen over canvas pixels y0..y1-1 of column x, clipped once.
    void penColumn(int x, int y0, int y1)
    {
        const int sx = x + t_.origin.X;
        if (sx < clip_.Left || sx >= clip_.Right) return;
        const int sy0 = std::max(y0 + t_.origin.Y, clip_.Top), sy1 = std::min(y1 + t_.origin.Y, clip_.Bottom);
        // pmNop needs no special case here, because PenMix returns the destination for it.
        for (int sy = sy0; sy < sy1; ++sy) penPixel(t_.surface->row(sy)[sx]);
    }
    // Brush over canvas pixels x0..x1-1 of row y.
    void brushSpan(int x0, int x1, int y)
    {
        const int sy = y + t_.origin.Y;
        if (sy < clip_.Top || sy >= clip_.Bottom) return;
        const int sx0 = std::max(x0 + t_.origin.X, clip_.Left);
        const int sx1 = std::min(x1 + t_.origin.X, clip_.Right);
        if (sx0 >= sx1) return;
        brushRow(t_.surface->row(sy), sx0, sx1, sy);
    }
    // Brush over surface pixels sx0..sx1-1 of row sy, already clipped. The
    // pattern repeats from the surface's origin: its first period is laid
    // pixel by pixel, and then copied in doubling blocks.
    void brushRow(std::uint32_t* row, int sx0, int sx1, int sy) const
    {
        // A non-empty pattern bitmap paints even when Style is bsClear; only a brush without one
        // looks at the style.
        if (const Surface* p = pattern()) {
            // Pattern rows and columns are anchored at surface pixel 0, so adjacent fills line up;
            // sy and sx0 are already clipped and so not negative.
            const std::uint32_t* prow = p->row(sy % p->height());
            const int pw = p->width(), n = sx1 - sx0;
            std::uint32_t* d = row + sx0;
            const int first = std::min(n, pw);
            for (int k = 0, px = sx0 % pw; k < first; ++k) {
                d[k] = prow[px];
                if (++px == pw) px = 0;
            }
            // The first block covers whole periods from sx0, and k stays a multiple of the width,
            // so copies keep the alignment. With width 8 and n 30, 8 pixels are laid, then 8
            // copied to k 8, then 14 copied to k 16.
            for (int k = first; k < n;) {
                const int c = std::min(k, n - k);
                std::copy_n(d, c, d + k);
                k += c;
            }
            return;
        }
        if (brush_.Style == TBrushStyle::bsClear) return;
        std::fill(row + sx0, row + sx1, brushPixel_);
    }
    // Only a bitmap with pixels counts as a pattern; an empty one falls back to the brush colour
    // and style.
    const Surface* pattern() const
    {
        const TBitmap* b = brush_.Bitmap;
        return b && !b->Surface().empty() ? &b->Surface() : nullptr;
    }
    // Brush over the canvas rectangle r, clipped once. Pattern rows repeat
    // every pattern height, so later rows copy the row one period above;
    // solid rows are simply filled.
    void brushRect(const TRect& r)
    {
        // Both ranges are clipped here; an empty vertical range simply skips the loop.
        const int sx0 = std::max(r.Left + t_.origin.X, clip_.Left), sx1 = std::min(r.Right + t_.origin.X, clip_.Right);
        const int sy0 = std::max(r.Top + t_.origin.Y, clip_.Top), sy1 = std::min(r.Bottom + t_.origin.Y, clip_.Bottom);
        if (sx0 >= sx1) return;
        const Surface* p = pattern();
        for (int sy = sy0; sy < sy1; ++sy) {
            std::uint32_t* row = t_.surface->row(sy);
            // Row sy0+h copies row sy0 of this same fill for pattern height h, which already holds
            // the right pattern row over exactly these columns.
            if (p && sy - sy0 >= p->height()) std::copy_n(t_.surface->row(sy - p->height()) + sx0, sx1 - sx0, row + sx0);
            else brushRow(row, sx0, sx1, sy);
        }
    }
    // Matches brushRow: a bitmap paints whatever the style.
    bool brushPaints() const { return brush_.Bitmap || brush_.Style != TBrushStyle::bsClear; }
    bool penPaints() const { return pen_.Style != psClear; }
    void brushPixel(int x, int y) { brushSpan(x, x + 1, y); }

    // Bresenham from a to b, b excluded. A one-pixel pen draws straight
    // lines as clipped spans, the same pixels as the general walk.
    void line(TPoint a, TPoint b)
    {
        // A psClear pen draws no line at all.
        if (!penPaints()) return;
        const bool thin = pen_.Width <= 1;
        // Both branches cover a up to but not including b. From x 5 to x 2 the span is 3..5, and a
        // == b gives an empty span.
        if (thin && a.Y == b.Y) {
            if (a.X < b.X) penSpan(a.X, b.X, a.Y);
            else penSpan(b.X + 1, a.X + 1, a.Y);
            return;
        }
        if (thin && a.X == b.X) {
            if (a.Y < b.Y) penColumn(a.X, a.Y, b.Y);
            else penColumn(a.X, b.Y + 1, a.Y + 1);
            return;
        }
        // General Bresenham with dy negative and err = dx + dy. The loop stops on reaching b, so b
        // is never plotted.
        int x = a.X, y = a.Y;
        const int dx = std::abs(b.X - a.X), sx = a.X < b.X ? 1 : -1;
        const int dy = -std::abs(b.Y - a.Y), sy = a.Y < b.Y ? 1 : -1;
        int err = dx + dy;
        while (x != b.X || y != b.Y) {
            // Wide pens plot a square at each step; thin ones write a single clipped pixel.
            if (!thin) plotPen(x, y);
            else if (inClip(x + t_.origin.X, y + t_.origin.Y)) penPixel(t_.surface->row(y + t_.origin.Y)[x + t_.origin.X]);
            const int e2 = 2 * err;
            if (e2 >= dy) { err += dy; x += sx; }
            if (e2 <= dx) { err += dx; y += sy; }
        }
    }

    // A reference: a Raster must not outlive the target it was made from, which is why TextRect
    // keeps its narrowed copy alive for the whole call.
    const CanvasTarget& t_;
    TPen& pen_;
    TBrush& brush_;
    std::uint32_t penPixel_;
    std::uint32_t brushPixel_;
    TRect clip_;
};

// Centre and semi-axes of the ellipse in the box l..r-1 by t..bt-1. Box 0,0,4,4 gives centre 2,2
// and semi-axes 2.
struct EllipseShape {
    double cx, cy, a, b;
    explicit EllipseShape(int l, int t, int r, int bt) : cx((l + r) / 2.0), cy((t + bt) / 2.0), a((r - l) / 2.0), b((bt - t) / 2.0) {}
    // Tests the pixel's centre. In the 0,0,4,4 box, pixel 0,0 gives 0.75²+0.75² = 1.125 and is
    // outside; pixel 1,0 gives 0.0625+0.5625 = 0.625 and is inside. A box of zero width or height
    // holds no pixel.
    bool inside(int x, int y) const
    {
        if (a <= 0 || b <= 0) return false;
        const double u = (x + 0.5 - cx) / a, v = (y + 0.5 - cy) / b;
        return u * u + v * v <= 1.0;
    }
    // A pixel is in the outline band when it is inside and one of its four neighbours w pixels
    // away is not, so the band is about w pixels deep.
    bool outline(int x, int y, int w) const
    {
        if (!inside(x, y)) return false;
        return !inside(x - w, y) || !inside(x + w, y) || !inside(x, y - w) || !inside(x, y + w);
    }
};

// Lets a shape take its corners in any order: 10,10,2,2 becomes 2,2,10,10.
void Normalise(int& l, int& t, int& r, int& b)
{
    if (r < l) std::swap(l, r);
    if (b < t) std::swap(t, b);
}

}  // namespace

// ---- TCanvas ----

TCanvas::TCanvas() = default;
TCanvas::~TCanvas() = default;

// Drawing methods call this after they have written, to mark the picture as changed and fire
// OnChange.
void TCanvas::Changed()
{
    gui::detail::PictureChanged();
    InvokeEvent(OnChange);
}

// The visible area in canvas coordinates. With origin 10,20, clip 0,0,100,100 and a 50 by 50
// surface, it is -10,-20,40,30.
TRect TCanvas::ClipRect() const
{
    if (!target_.surface) return TRect{};
    TRect c = IntersectRect(target_.clip, TRect{0, 0, target_.surface->width(), target_.surface->height()});
    return OffsetRect(c, -target_.origin.X, -target_.origin.Y);
}

void TCanvas::MoveTo(int x, int y) { penPos_ = TPoint{x, y}; }

// Mirrors the line to the pen position it ends at, which is itself not drawn.
void TCanvas::LineTo(int x, int y)
{
    Raster r(target_, pen_, brush_);
    if (r.ok()) r.line(penPos_, TPoint{x, y});
    // The pen position moves even when nothing could be drawn; only OnChange waits for a drawing.
    penPos_ = TPoint{x, y};
    if (r.ok()) Changed();
}

void TCanvas::Polyline(std::span<const TPoint> points)
{
    // An empty list leaves the pen position alone. A single point draws nothing but still moves
    // the pen position there.
    if (points.empty()) return;
    Raster r(target_, pen_, brush_);
    // Each segment excludes its end, so shared vertices are drawn once and the last point is not
    // drawn.
    if (r.ok())
        for (std::size_t i = 1; i < points.size(); ++i) r.line(points[i - 1], points[i]);
    penPos_ = points.back();
    if (r.ok()) Changed();
}

void TCanvas::Polygon(std::span<const TPoint> points)
{
    Raster r(target_, pen_, brush_);
    // Fewer than two points draw nothing, and two draw only the outline, there and back.
    if (!r.ok() || points.size() < 2) return;
    if (r.brushPaints() && points.size() >= 3) {
        int ymin = points[0].Y, ymax = points[0].Y;
        for (const TPoint& p : points) { ymin = std::min(ymin, p.Y); ymax = std::max(ymax, p.Y); }
        // Scan rows are limited to the clip in canvas coordinates; ymax may be one past the clip,
        // and brushSpan drops that row.
        ymin = std::max(ymin, r.clip_.Top - target_.origin.Y);
        ymax = std::min(ymax, r.clip_.Bottom - target_.origin.Y);
        std::vector<double> xs;
        for (int y = ymin; y <= ymax; ++y) {
            xs.clear();
            for (std::size_t i = 0; i < points.size(); ++i) {
                const TPoint a = points[i], b = points[(i + 1) % points.size()];
                if (a.Y == b.Y) continue;
                const int lo = std::min(a.Y, b.Y), hi = std::max(a.Y, b.Y);
                if (y < lo || y >= hi) continue;  // half-open: a vertex counts once
                xs.push_back(a.X + static_cast<double>(y - a.Y) * (b.X - a.X) / (b.Y - a.Y));
            }
            // Sorted crossings pair up inside and outside in turn (even-odd filling).
            std::sort(xs.begin(), xs.end());
            for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
                // A pixel is filled when its x lies between the two crossings, with a small
                // tolerance for rounding. Crossings 2.0 and 5.5 fill pixels 2..5.
                const int x0 = static_cast<int>(std::ceil(xs[i] - 1e-9));
                const int x1 = static_cast<int>(std::floor(xs[i + 1] + 1e-9));
                if (x1 >= x0) r.brushSpan(x0, x1 + 1, y);
            }
        }
    }
    // The outline is drawn after the fill and closes back to the first point, so the pen lies over
    // the brush.
    for (std::size_t i = 0; i < points.size(); ++i) r.line(points[i], points[(i + 1) % points.size()]);
    Changed();
}

void TCanvas::Rectangle(int left, int top, int right, int bottom)
{
    Normalise(left, top, right, bottom);
    Raster r(target_, pen_, brush_);
    if (!r.ok()) return;
    // Without a pen the fill stops one pixel short of right and bottom: Rectangle(0,0,10,10) fills
    // columns and rows 0..8.
    if (!r.penPaints()) {
        r.brushRect(TRect{left, top, right - 1, bottom - 1});
        Changed();
        return;
    }
    const int w = std::max(1, pen_.Width);
    // The interior is inset by the pen width. With left 0, right 10 and width 2 it is columns
    // 2..7, and the rings k 0 and 1 draw columns 0, 9 and 1, 8.
    r.brushRect(TRect{left + w, top + w, right - w, bottom - w});
    TPen saved = pen_;
    pen_.Width = 1;
    for (int k = 0; k < w; ++k) {
        const int l = left + k, t = top + k, rr = right - 1 - k, b = bottom - 1 - k;
        // Once rings meet in a rectangle narrower than twice the pen, the rest is already covered.
        if (rr < l || b < t) break;
        // Each ring's pixels once, so that mixing pen modes mix once.
        r.penSpan(l, rr + 1, t);
        if (b != t) r.penSpan(l, rr + 1, b);
        // Columns start at t+1 and end before b, leaving out the corners the spans drew.
        r.penColumn(l, t + 1, b);
        if (rr != l) r.penColumn(rr, t + 1, b);
    }
    pen_ = saved;
    Changed();
}

void TCanvas::FillRect(const TRect& rect)
{
    Raster r(target_, pen_, brush_);
    if (!r.ok()) return;
    // Only the brush is used, and the rectangle is taken as it is: an inverted one draws nothing.
    r.brushRect(rect);
    Changed();
}

void TCanvas::FrameRect(const TRect& rect)
{
    Raster r(target_, pen_, brush_);
    if (!r.ok() || rect.IsEmpty()) return;
    // A one-pixel frame in the brush. The sides below skip the top and bottom rows, which the
    // spans drew.
    r.brushSpan(rect.Left, rect.Right, rect.Top);
    r.brushSpan(rect.Left, rect.Right, rect.Bottom - 1);
    for (int y = rect.Top + 1; y < rect.Bottom - 1; ++y) {
        r.brushPixel(rect.Left, y);
        r.brushPixel(rect.Right - 1, y);
    }
    Changed();
}

void TCanvas::Ellipse(int left, int top, int right, int bottom)
{
    Normalise(left, top, right, bottom);
    Raster r(target_, pen_, brush_);
    if (!r.ok()) return;
    const EllipseShape e(left, top, right, bottom);
    const int w = std::max(1, pen_.Width);
    TPen saved = pen_;
    // Width 1 makes plotPen set single pixels; the pen width acts only through the depth of the
    // outline band.
    pen_.Width = 1;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            if (!e.inside(x, y)) continue;
            // Band pixels take the pen and the others the brush; with a clear pen the whole inside
            // takes the brush, and with a clear brush only the band is drawn.
            if (r.penPaints() && e.outline(x, y, w)) r.plotPen(x, y);
            else r.brushPixel(x, y);
        }
    pen_ = saved;
    Changed();
}

void TCanvas::Arc(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye)
{
    Normalise(left, top, right, bottom);
    Raster r(target_, pen_, brush_);
    // An arc is drawn only with a visible pen.
    if (!r.ok() || !r.penPaints()) return;
    const EllipseShape e(left, top, right, bottom);
    constexpr double kTwoPi = 2 * std::numbers::pi;
    // Angles run counter-clockwise from the positive x axis, in [0, 2π).
    auto angle = [&](double x, double y) {
        double a = std::atan2(-(y - e.cy), x - e.cx);  // screen y grows downwards
        return a < 0 ? a + kTwoPi : a;
    };
    const double start = angle(xs, ys);
    double sweep = angle(xe, ye) - start;
    // The arc runs counter-clockwise from the start angle to the end angle. Equal angles give the
    // full ellipse, and start 90° with end 0° gives a 270° sweep through left and bottom.
    if (sweep <= 0) sweep += kTwoPi;
    const int w = std::max(1, pen_.Width);
    TPen saved = pen_;
    pen_.Width = 1;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            if (!e.outline(x, y, w)) continue;
            // The pixel's centre decides whether it lies in the sweep.
            double d = angle(x + 0.5, y + 0.5) - start;
            if (d < 0) d += kTwoPi;
            if (d <= sweep) r.plotPen(x, y);
        }
    pen_ = saved;
    Changed();
}

namespace {

// One row of a same-size copy through a raster operation, the operation
// chosen once per row rather than per pixel.
void CopyRow(std::uint32_t* d, const std::uint32_t* s, int n, DWORD rop)
{
    // Common operations run as tight loops; the rest go through Rop per pixel.
    switch (rop) {
    case SRCCOPY: std::copy_n(s, n, d); return;
    case SRCAND: for (int k = 0; k < n; ++k) d[k] &= s[k]; return;
    case SRCPAINT: for (int k = 0; k < n; ++k) d[k] |= s[k]; return;
    case SRCINVERT: for (int k = 0; k < n; ++k) d[k] ^= s[k]; return;
    case NOTSRCCOPY: for (int k = 0; k < n; ++k) d[k] = ~s[k] & kMask; return;
    default: for (int k = 0; k < n; ++k) d[k] = Rop(rop, d[k], s[k]); return;
    }
}

// How source pixels reach the destination: a 1-bit source takes the text
// and brush colours; a keyed (transparent) source leaves the destination
// alone wherever it holds the key.
struct SourceMap {
    bool mono = false;
    std::uint32_t textPixel = 0;
    std::uint32_t backPixel = 0;
    bool keyed = false;
    std::uint32_t key = 0;
    // A mono pixel whose low 24 bits are zero takes textPixel, and any other takes backPixel.
    std::uint32_t operator()(std::uint32_t px) const { return mono ? ((px & kMask) == 0 ? textPixel : backPixel) : px; }
    // Compares the whole raw pixel, before any mono mapping.
    bool skips(std::uint32_t px) const { return keyed && px == key; }
};

// A same-size copy: the rectangle that both the clip and the source allow is
// found once, then copied row by row. A copy within one surface reads from a
// copy of just the source rows it needs.
void BlitSameSize(const CanvasTarget& dt, const TRect& clip, const TRect& dr, const Surface& src, TPoint srcOrigin,
                  const TRect& sr, DWORD rop, const SourceMap& map)
{
    Surface& dst = *dt.surface;
    const int dx0 = dr.Left + dt.origin.X, dy0 = dr.Top + dt.origin.Y;
    const int sx0 = sr.Left + srcOrigin.X, sy0 = sr.Top + srcOrigin.Y;
    // i0..i1 and j0..j1 are the offsets inside dr that both the clip and the source bounds allow.
    // A destination starting at surface x -3 with clip left 0 gives i0 = 3.
    const int i0 = std::max({0, clip.Left - dx0, -sx0}), i1 = std::min({dr.Width(), clip.Right - dx0, src.width() - sx0});
    const int j0 = std::max({0, clip.Top - dy0, -sy0}), j1 = std::min({dr.Height(), clip.Bottom - dy0, src.height() - sy0});
    if (i0 >= i1 || j0 >= j1) return;
    const int n = i1 - i0;
    std::vector<std::uint32_t> rows;
    // A copy within one surface reads from this buffer, so overlapping rows do not read pixels the
    // copy already wrote.
    if (&src == &dst || map.mono) {
        // The source as it was before the copy, monochrome already mapped.
        rows.resize(static_cast<std::size_t>(n) * static_cast<std::size_t>(j1 - j0));
        for (int j = j0; j < j1; ++j) {
            const std::uint32_t* s = src.row(sy0 + j) + sx0 + i0;
            std::uint32_t* out = rows.data() + static_cast<std::size_t>(j - j0) * static_cast<std::size_t>(n);
            // A keyed mono source stays raw, because the key is tested before mapping in the loop
            // below.
            if (map.mono && !map.keyed) std::transform(s, s + n, out, map);
            else std::copy_n(s, n, out);
        }
    }
    for (int j = j0; j < j1; ++j) {
        const std::uint32_t* s = rows.empty() ? src.row(sy0 + j) + sx0 + i0
                                              : rows.data() + static_cast<std::size_t>(j - j0) * static_cast<std::size_t>(n);
        std::uint32_t* d = dst.row(dy0 + j) + dx0 + i0;
        // Without a key a mono source is already mapped in the buffer, so CopyRow can take it as
        // it is.
        if (!map.keyed) {
            CopyRow(d, s, n, rop);
            continue;
        }
        for (int k = 0; k < n; ++k)
            if (!map.skips(s[k])) d[k] = Rop(rop, d[k], map(s[k]));
    }
}

// Copies src (canvas-space rectangle sr) into dest (canvas-space rectangle dr)
// through a raster operation; different sizes stretch by nearest pixel.
void Blit(const CanvasTarget& dt, const TRect& dr, const Surface& src, TPoint srcOrigin, const TRect& sr, DWORD rop,
          const SourceMap& map)
{
    // An empty destination or source rectangle copies nothing.
    if (!dt.surface || dr.IsEmpty() || sr.IsEmpty()) return;
    Surface& dst = *dt.surface;
    const TRect clip = IntersectRect(dt.clip, TRect{0, 0, dst.width(), dst.height()});
    const int w = dr.Width(), h = dr.Height();
    if (w == sr.Width() && h == sr.Height()) {
        BlitSameSize(dt, clip, dr, src, srcOrigin, sr, rop, map);
        return;
    }
    Surface copy;
    const Surface* from = &src;
    // A stretch within one surface reads a full copy of it, so it never reads pixels it has
    // already written.
    if (&src == &dst) {
        copy = src;
        from = &copy;
    }
    for (int j = 0; j < h; ++j) {
        const int dy = dr.Top + j + dt.origin.Y;
        if (dy < clip.Top || dy >= clip.Bottom) continue;
        // Nearest source row, floor(j * source height / h), with the product in 64 bits. A source
        // height of 2 stretched to 4 reads rows 0, 0, 1, 1.
        const int sy = sr.Top + static_cast<int>(static_cast<std::int64_t>(j) * sr.Height() / h) + srcOrigin.Y;
        if (sy < 0 || sy >= from->height()) continue;
        const std::uint32_t* srow = from->row(sy);
        std::uint32_t* drow = dst.row(dy);
        for (int i = 0; i < w; ++i) {
            const int dx = dr.Left + i + dt.origin.X;
            if (dx < clip.Left || dx >= clip.Right) continue;
            const int sx = sr.Left + static_cast<int>(static_cast<std::int64_t>(i) * sr.Width() / w) + srcOrigin.X;
            // Source pixels outside the source surface are skipped, and so are keyed ones.
            if (sx < 0 || sx >= from->width() || map.skips(srow[sx])) continue;
            drow[dx] = Rop(rop, drow[dx], map(srow[sx]));
        }
    }
}

// A bitmap's pixels as they reach this canvas.
SourceMap BitmapMap(const TBitmap& bitmap, std::uint32_t textPixel, std::uint32_t backPixel)
{
    // The key pixel is filled in only for a transparent bitmap; otherwise key stays unused.
    SourceMap map{bitmap.Monochrome(), textPixel, backPixel, bitmap.Transparent(), 0};
    if (map.keyed) map.key = gui::ToPixel(bitmap.TransparentColor());
    return map;
}

}  // namespace

void TCanvas::CopyRect(const TRect& dest, TCanvas* source, const TRect& sourceRect)
{
    // Nothing happens without both surfaces; a plain SourceMap copies pixels unmapped through
    // copyMode_.
    if (!source || !source->target_.surface || !target_.surface) return;
    Blit(target_, dest, *source->target_.surface, source->target_.origin, sourceRect, copyMode_, SourceMap{});
    Changed();
}

void TCanvas::Draw(int x, int y, const TBitmap* bitmap)
{
    if (!bitmap || bitmap->Surface().empty() || !target_.surface) return;
    const int w = bitmap->Width(), h = bitmap->Height();
    // Same size, so the exact copy path; a mono bitmap draws its black pixels in the font colour
    // and the others in the brush colour.
    Blit(target_, Bounds(x, y, w, h), bitmap->Surface(), TPoint{}, TRect{0, 0, w, h}, copyMode_,
         BitmapMap(*bitmap, Resolve(font_.Color()), Resolve(brush_.Color)));
    Changed();
}

void TCanvas::StretchDraw(const TRect& dest, const TBitmap* bitmap)
{
    if (!bitmap || bitmap->Surface().empty() || !target_.surface) return;
    // The whole bitmap is scaled into dest by nearest pixel.
    Blit(target_, dest, bitmap->Surface(), TPoint{}, TRect{0, 0, bitmap->Width(), bitmap->Height()}, copyMode_,
         BitmapMap(*bitmap, Resolve(font_.Color()), Resolve(brush_.Color)));
    Changed();
}

void TCanvas::TextOut(int x, int y, std::string_view text)
{
    // The measured extent at x,y is the box for the background, and the pen position moves to its
    // right end.
    const TPoint size = gui::detail::MeasureText(font_, text);
    TextRect(Bounds(x, y, size.X, size.Y), x, y, text);
    penPos_ = TPoint{x + size.X, y};
}

void TCanvas::TextRect(const TRect& rect, int x, int y, std::string_view text)
{
    if (!target_.surface) return;
    // The local copy narrows the clip to rect, in surface coordinates; the Raster below refers to
    // this copy.
    CanvasTarget t = target_;
    t.clip = IntersectRect(t.clip, OffsetRect(rect, t.origin.X, t.origin.Y));
    Raster r(t, pen_, brush_);
    if (!r.ok()) return;
    // Only a solid brush without a pattern fills the background.
    if (brush_.Style == TBrushStyle::bsSolid && !brush_.Bitmap)
        r.brushRect(rect);
    const gui::detail::GlyphMask& mask = gui::detail::RenderText(font_, text);
    const std::uint32_t c = Resolve(font_.Color());
    for (int j = 0; j < mask.height; ++j) {
        const int sy = y + j + t.origin.Y;
        if (sy < r.clip_.Top || sy >= r.clip_.Bottom) continue;
        std::uint32_t* row = t.surface->row(sy);
        for (int i = 0; i < mask.width; ++i) {
            const int sx = x + i + t.origin.X;
            if (sx < r.clip_.Left || sx >= r.clip_.Right) continue;
            // A coverage of zero leaves the pixel untouched, top byte included.
            const unsigned a = mask.alpha[static_cast<std::size_t>(j * mask.width + i)];
            if (a == 0) continue;
            const std::uint32_t d = row[sx];
            std::uint32_t out = 0;
            // Blends the three low channels with rounding: out = (dc*(255-a) + cc*a + 127) / 255.
            // With a 128, dc 0 and cc 255 this gives 128. The top byte of the result is zero.
            for (int shift = 0; shift <= 16; shift += 8) {
                const unsigned dc = (d >> shift) & 0xFF, cc = (c >> shift) & 0xFF;
                out |= ((dc * (255 - a) + cc * a + 127) / 255) << shift;
            }
            row[sx] = out;
        }
    }
    Changed();
}

// Text metrics depend on the font only and work without a surface.
int TCanvas::TextWidth(std::string_view text) { return gui::detail::MeasureText(font_, text).X; }
int TCanvas::TextHeight(std::string_view text) { return gui::detail::MeasureText(font_, text).Y; }
TPoint TCanvas::TextExtent(std::string_view text) { return gui::detail::MeasureText(font_, text); }

TColor TCanvas::GetPixel(int x, int y) const
{
    // Gives the same value with no surface as outside it; the clip is not consulted.
    if (!target_.surface) return 0xFFFFFFFF;
    const int sx = x + target_.origin.X, sy = y + target_.origin.Y;
    if (!target_.surface->contains(sx, sy)) return 0xFFFFFFFF;
    return gui::FromPixel(target_.surface->at(sx, sy));
}

void TCanvas::SetPixel(int x, int y, TColor color)
{
    // A fresh TPen carrying only the colour, so the canvas pen's mode and width do not apply; the
    // clip still does.
    TPen pen;
    pen.Color = color;
    Raster r(target_, pen, brush_);
    if (!r.ok()) return;
    r.plotPen(x, y);
    Changed();
}
