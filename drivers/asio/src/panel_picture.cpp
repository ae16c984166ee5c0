// Bitmap 109, drawn: no artwork comes from elsewhere.
#include "panel_picture.h"

#include "driver_identity.h"

namespace {

constexpr TColor PANEL_COLOUR = RGB(0x2E, 0x3A, 0x4C);
constexpr TColor FRAME_COLOUR = RGB(0x8C, 0x9B, 0xB0);
constexpr TColor NAME_COLOUR = RGB(0xF2, 0xF4, 0xF7);

}  // namespace

// Fills the whole bitmap with the panel colour and outlines it with a frame of its own size. It
// then draws the driver's name on a clear brush, so the fill shows behind the letters.
TBitmap DrawPanelPicture(int width, int height)
{
    TBitmap picture(width, height);
    TCanvas* canvas = picture.Canvas();
    canvas->Brush()->Color = PANEL_COLOUR;
    canvas->FillRect(TRect{0, 0, width, height});
    canvas->Brush()->Color = FRAME_COLOUR;
    canvas->FrameRect(TRect{0, 0, width, height});
    // The name, centred, as large as the panel leaves room for.
    canvas->Brush()->Style = TBrushStyle::bsClear;
    canvas->Font()->SetName("Arial");
    canvas->Font()->SetStyle(TFontStyles{fsBold});
    canvas->Font()->SetColor(NAME_COLOUR);
    // Tries 12 down to 7 points and keeps the first size whose text leaves 4 pixels on each side.
    // When none fits, the loop ends at 7 points and that size is drawn anyway.
    for (int size = 12; size > 6; --size) {
        canvas->Font()->SetSize(size);
        if (canvas->TextWidth(DRIVER_NAME) <= width - 8) break;
    }
    const TPoint text = canvas->TextExtent(DRIVER_NAME);
    // Centred on both axes from the measured extent: for a 100-pixel width and 60-pixel text, x is
    // (100 - 60) / 2 = 20.
    canvas->TextOut((width - text.X) / 2, (height - text.Y) / 2, DRIVER_NAME);
    return picture;
}
