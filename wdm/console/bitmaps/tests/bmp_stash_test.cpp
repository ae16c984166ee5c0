// The bitmap stash and the console's own pictures: sizes, depths, the drawn
// faces, the half turn, and entries that cannot be built.
#include "testing/console_fixture.h"

#include <algorithm>

#include "bitmaps/console_bitmaps.h"

namespace {

using BmpStashTest = ConsoleTest;

// Indexed by the enum, in the stash's order. Every entry must come out at these sizes, including
// one that falls back to a blank bitmap.
struct Size {
    int width;
    int height;
};
constexpr Size ListedSizes[BMP_LAST] = {{10, 190}, {10, 190}, {8, 8},   {16, 16}, {7, 24},
                                        {7, 24},   {24, 24},  {24, 24}, {30, 60}, {30, 60}};

// ColorToRGB turns a system colour such as clBtnFace into the RGB value the pixel actually holds,
// so the two compare equal.
TColor PixelOf(TBitmap& bitmap, int x, int y) { return ColorToRGB(bitmap.Canvas()->Pixels[x][y]); }

TEST_F(BmpStashTest, EveryEntryHasItsListedSizeAndItsCanvas)
{
    for (int i = 0; i < BMP_LAST; ++i) {
        TBitmap* bitmap = stash_->GetBitmap(i);
        EXPECT_EQ(bitmap->Width(), ListedSizes[i].width) << BmpNames[i];
        EXPECT_EQ(bitmap->Height(), ListedSizes[i].height) << BmpNames[i];
        // GetCanvas hands back a pointer cached when the stash was built, so this checks that it
        // is still the bitmap's own canvas.
        EXPECT_EQ(stash_->GetCanvas(i), bitmap->Canvas()) << BmpNames[i];
    }
    // Pinning both ends of the name table keeps it in step with the enum.
    EXPECT_STREQ(BmpNames[0], "METER_ON_BMP");
    EXPECT_STREQ(BmpNames[BMP_LAST - 1], "BUS_SELECT_DOWN_BMP");
}

// What each registered picture is tagged with, and a pixel that shows what
// it is: lit red at the meter's top, dim below, a dark glyph stroke on its
// background, black link strokes on white.
TEST_F(BmpStashTest, RegisteredPicturesLookLikeAMixersOwn)
{
    struct Case {
        int index;
        TPixelFormat format;
        int x, y;
        TColor pixel;
    };
    // TColor keeps red in the low byte, so the hex reads 0xBBGGRR: Rgb(255, 40, 32) is 0x2028FF.
    // Row 21 of the big bar is 21 % 4 = 1, not a gap, and it is the first amber row. Row 20 is a
    // gap, so it shows the 0x121212 housing. In the tiny bar, row 3 is odd and lies between 3 and
    // 9, so the unlit bar shows dim amber 0x083E58.
    const Case cases[] = {
        {METER_ON_BMP, pf16bit, 5, 1, 0x2028FF},        // red
        {METER_ON_BMP, pf16bit, 5, 21, 0x00B8FF},       // amber from the -3 dB row
        {METER_ON_BMP, pf16bit, 5, 69, 0x40E428},       // green from the -12 dB row
        {METER_ON_BMP, pf16bit, 0, 100, 0x121212},      // the housing's edge
        {METER_OFF_BMP, pf16bit, 5, 69, 0x16480E},      // dim green
        {METER_OFF_BMP, pf16bit, 5, 20, 0x121212},      // a gap row
        {TINY_METER_ON_BMP, pf16bit, 3, 1, 0x2028FF},
        {TINY_METER_ON_BMP, pf16bit, 3, 23, 0x40E428},
        {TINY_METER_OFF_BMP, pf16bit, 3, 3, 0x083E58},
        {TINY_G_BMP, pf8bit, 1, 0, 0x101010},
        {TINY_G_BMP, pf8bit, 0, 7, 0xC0C0C0},           // the transparent background
        {TINY_M_BMP, pf8bit, 2, 8, 0x101010},
        {TINY_M_BMP, pf8bit, 0, 15, 0xC0C0C0},
        {LINK_BUTTON_LINKED_BMP, pf1bit, 0, 0, clWhite},
        {LINK_BUTTON_LINKED_BMP, pf1bit, 1, 12, clBlack},
        {LINK_BUTTON_UNLINKED_BMP, pf1bit, 12, 12, clBlack},
    };
    for (const Case& c : cases) {
        TBitmap* bitmap = stash_->GetBitmap(c.index);
        EXPECT_EQ(bitmap->PixelFormat(), c.format) << BmpNames[c.index];
        EXPECT_EQ(PixelOf(*bitmap, c.x, c.y), c.pixel) << BmpNames[c.index] << " at " << c.x << "," << c.y;
    }
    // The 1-bit faces may hold only pure black or pure white on their surfaces.
    for (int i : {LINK_BUTTON_LINKED_BMP, LINK_BUTTON_UNLINKED_BMP})
        for (std::uint32_t p : stash_->GetBitmap(i)->Surface().pixels())
            ASSERT_TRUE(p == 0 || p == 0xFFFFFF) << BmpNames[i] << " is black and white only";
}

TEST_F(BmpStashTest, SelectFacesAreARaisedButtonAndItsHalfTurn)
{
    TBitmap* up = stash_->GetBitmap(BUS_SELECT_UP_BMP);
    TBitmap* down = stash_->GetBitmap(BUS_SELECT_DOWN_BMP);
    // Highlight is drawn after shadow, so the top-left corner is light. Column 29 and row 59 are
    // the two-pixel shadow edges.
    EXPECT_EQ(PixelOf(*up, 15, 30), ColorToRGB(clBtnFace));
    EXPECT_EQ(PixelOf(*up, 5, 0), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(PixelOf(*up, 0, 30), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(PixelOf(*up, 29, 30), ColorToRGB(clBtnShadow));
    EXPECT_EQ(PixelOf(*up, 15, 59), ColorToRGB(clBtnShadow));
    EXPECT_EQ(PixelOf(*down, 0, 0), PixelOf(*up, 29, 59));
    // The full map checked here is (x, y) to (29 - x, 59 - y).
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(PixelOf(*down, x, y), PixelOf(*up, 29 - x, 59 - y)) << x << "," << y;
}

TEST_F(BmpStashTest, HalfTurnAlsoTurnsTheMiddleColumnOfAnOddWidth)
{
    // The twelve pixels hold 0x10 to 0xC0 in row order. After the turn, (0, 0) holds 0xC0. The
    // middle-column pixel (1, 0) takes (1, 3)'s value, 0xB0.
    TBitmap bitmap(3, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x)
            bitmap.Canvas()->Pixels[x][y] = static_cast<TColor>(0x10 * (y * 3 + x + 1));
    int changes = 0;
    // RotateHalfTurn must fire OnChange exactly once.
    bitmap.OnChange = [&changes] { ++changes; };
    RotateHalfTurn(&bitmap);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(PixelOf(bitmap, x, y), static_cast<TColor>(0x10 * ((3 - y) * 3 + (2 - x) + 1))) << x << "," << y;
    EXPECT_EQ(changes, 1);
}

TEST_F(BmpStashTest, EntryThatCannotBeLoadedIsBlankAndTheOthersAreBuilt)
{
    for (int missing : {TINY_M_BMP, METER_ON_BMP}) {
        // The copy is taken before unregistering, so the resource can be put back afterwards.
        const TBitmap registered = *stash_->GetBitmap(missing);
        UnregisterBitmapResource(BmpNames[missing]);
        CBmpStash stash;
        // Re-registered before any assertion, so a failing ASSERT cannot leave the fixture's later
        // cases without the resource.
        RegisterBitmapResource(BmpNames[missing], registered);
        for (int i = 0; i < BMP_LAST; ++i) {
            TBitmap* bitmap = stash.GetBitmap(i);
            ASSERT_NE(bitmap, nullptr);
            EXPECT_EQ(bitmap->Width(), ListedSizes[i].width) << BmpNames[i];
            EXPECT_EQ(bitmap->Height(), ListedSizes[i].height) << BmpNames[i];
            const auto pixels = bitmap->Surface().pixels();
            // A blank fallback is all white. Every other entry must match the fixture's stash
            // pixel for pixel.
            const bool blank = std::ranges::all_of(pixels, [](std::uint32_t p) { return p == 0xFFFFFF; });
            EXPECT_EQ(blank, i == missing) << BmpNames[i];
            if (i != missing) {
                EXPECT_TRUE(std::ranges::equal(pixels, stash_->GetBitmap(i)->Surface().pixels())) << BmpNames[i];
            }
        }
    }
}

TEST_F(BmpStashTest, MuteMadeAfterADrawingIntoTheGlyphShowsIt)
{
    // Row 1 of the mute glyph is all background, so red at (8, 1) can only come from the drawing.
    TMonitorMute* before = AddMonitorMute(0, 0);
    stash_->GetCanvas(TINY_M_BMP)->Pixels[8][1] = clRed;
    TMonitorMute* after = AddMonitorMute(40, 1);
    EXPECT_EQ(PixelOf(*after->Glyph(), 8, 1), ColorToRGB(clRed));
    // The mute made earlier keeps the old pixel: each control copies the glyph when it is made.
    EXPECT_NE(PixelOf(*before->Glyph(), 8, 1), ColorToRGB(clRed)) << "glyphs are copies";
}

TEST(BmpStashDeathTest, IndexOutsideTheStashStopsTheProgram)
{
    // Without a fixture, this test registers the resources itself before building a stash.
    RegisterConsoleBitmaps();
    CBmpStash stash;
    // The pattern matches the message CheckIndex prints to stderr, including __FILE__.
    EXPECT_DEATH(stash.GetBitmap(BMP_LAST), "\\(iIndex >= 0\\) && \\(iIndex < BMP_LAST\\), file .*bmp_stash\\.cpp");
    EXPECT_DEATH(stash.GetCanvas(-1), "\\(iIndex >= 0\\) && \\(iIndex < BMP_LAST\\)");
}

}  // namespace
