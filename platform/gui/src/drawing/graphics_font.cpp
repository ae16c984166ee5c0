// Fonts: name, height in pixels (a size in points is its negative at 96
// dots per inch), colour, style and pitch, each change told to OnChange.
#include "gui/graphics.h"

#include <cstdlib>

void TFont::SetName(std::string_view name) { if (name_ != name) { name_ = name; Changed(); } }
void TFont::SetHeight(int height) { if (height_ != height) { height_ = height; Changed(); } }
int TFont::Size() const { return (std::abs(height_) * 72 + 48) / 96; }
void TFont::SetSize(int points) { SetHeight(-((points * 96 + 36) / 72)); }
void TFont::SetColor(TColor color) { if (color_ != color) { color_ = color; Changed(); } }
void TFont::SetStyle(TFontStyles style) { if (!(style_ == style)) { style_ = style; Changed(); } }
void TFont::SetPitch(TFontPitch pitch) { if (pitch_ != pitch) { pitch_ = pitch; Changed(); } }
void TFont::Assign(const TFont& source)
{
    if (SameAs(source)) return;
    name_ = source.name_;
    height_ = source.height_;
    color_ = source.color_;
    style_ = source.style_;
    pitch_ = source.pitch_;
    Changed();
}
bool TFont::SameAs(const TFont& o) const
{
    return name_ == o.name_ && height_ == o.height_ && color_ == o.color_ && style_ == o.style_ && pitch_ == o.pitch_;
}
void TFont::Changed() { InvokeEvent(OnChange); }
