// Captions with accelerator marks.
#include "widgets/look.h"

#include <algorithm>
#include <cctype>

namespace gui::detail {

// One pass over the caption: an "&" with a character after it is dropped and that character is
// kept, so "&&" yields one "&", while a lone trailing "&" stays as text. Example: "A&&B&c" gives
// text "A&Bc" with accelerator 3.
ShownCaption ParseCaption(std::string_view caption)
{
    ShownCaption shown;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size()) {
            ++i;
            // Only the first marked character becomes the accelerator; later marks just lose their
            // "&".
            if (caption[i] != '&' && shown.accelerator < 0) shown.accelerator = static_cast<int>(shown.text.size());
        }
        shown.text += caption[i];
    }
    return shown;
}

bool IsAccel(WPARAM key, std::string_view caption)
{
    const ShownCaption shown = ParseCaption(caption);
    if (shown.accelerator < 0) return false;
    // The underlined character is upper-cased and compared with the key code, so "&save" matches
    // the key for S.
    const unsigned char c = static_cast<unsigned char>(shown.text[static_cast<std::size_t>(shown.accelerator)]);
    return static_cast<WPARAM>(std::toupper(c)) == key;
}

namespace {

// The rows of one line (no breaks in it).
void WrapLine(TCanvas& canvas, std::string_view text, std::size_t start, std::size_t end, int width, bool wrap,
              std::vector<TextRow>& rows)
{
    const auto fits = [&](std::size_t from, std::size_t n) { return canvas.TextWidth(text.substr(from, n)) <= width; };
    // Unwrapped, or narrow enough, the line is one row even when wider than the room; an empty
    // line also gives one empty row.
    if (!wrap || fits(start, end - start)) {
        rows.push_back({start, end - start});
        return;
    }
    while (start < end) {
        // The longest prefix that fits: text widths grow with the prefix.
        std::size_t lo = 0, hi = end - start;
        while (lo < hi) {
            // Rounding mid up keeps the search moving when hi is lo + 1.
            const std::size_t mid = (lo + hi + 1) / 2;
            if (fits(start, mid)) lo = mid;
            else hi = mid - 1;
        }
        const std::size_t fit = lo;
        if (start + fit == end) {
            rows.push_back({start, fit});
            return;
        }
        // The search covers one character past the fitting prefix, so a blank just after it still
        // serves as the break: with fit 2 in "ab cd", "ab " gives blank 2 and the row "ab".
        const std::size_t blank = text.substr(start, fit + 1).find_last_of(' ');
        // With no usable blank the row is cut at the fit, at least one character, so a character
        // wider than the room still advances start.
        const std::size_t cut = blank != std::string_view::npos && blank > 0 ? blank : std::max<std::size_t>(fit, 1);
        rows.push_back({start, cut});
        start += cut;
        while (start < end && text[start] == ' ') ++start;
    }
}

}  // namespace

std::vector<TextRow> TextRows(TCanvas& canvas, std::string_view text, int width, bool wrap)
{
    std::vector<TextRow> rows;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
        WrapLine(canvas, text, start, end, std::max(1, width), wrap, rows);
        if (end == text.size()) return rows;
        // CR LF counts as one break; a break at the very end still yields a last, empty row.
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
}

ShownCaption RowOf(const ShownCaption& caption, const TextRow& row)
{
    ShownCaption shown{caption.text.substr(row.start, row.length), -1};
    const auto accelerator = static_cast<std::size_t>(caption.accelerator);
    // Rows index the parsed text, so the accelerator moves to the row's own index, or -1 when
    // another row holds it.
    if (caption.accelerator >= 0 && accelerator >= row.start && accelerator < row.start + row.length)
        shown.accelerator = static_cast<int>(accelerator - row.start);
    return shown;
}

void CaptionText(TCanvas& canvas, const TFont& font, bool enabled, int x, int y, const ShownCaption& caption)
{
    PlainText(canvas, font, enabled, x, y, caption.text);
    if (caption.accelerator < 0) return;
    const std::string_view text = caption.text;
    const int from = x + canvas.TextWidth(text.substr(0, static_cast<std::size_t>(caption.accelerator)));
    const int to = x + canvas.TextWidth(text.substr(0, static_cast<std::size_t>(caption.accelerator) + 1));
    // The underline spans the accelerator's own width, two pixels above the bottom of the text, in
    // the font colour PlainText left, which is grey when disabled.
    const int under = y + canvas.TextHeight(text) - 2;
    TPen* pen = canvas.Pen();
    const TPen saved = *pen;
    pen->Style = psSolid;
    pen->Width = 1;
    pen->Color = canvas.Font()->Color();
    canvas.MoveTo(from, under);
    canvas.LineTo(to, under);
    *pen = saved;
}

}  // namespace gui::detail
