/*
 * Reads a text file of key=value lines and looks up 32-bit integers by key, in decimal or in hex.
 * Read splits the file into pieces, each ending at a line end or after 510 characters. It drops
 * pieces that start with ';' or are bare line ends, and turns every other piece into a CLine split
 * at its last '='. GetInt scans the stored lines from just after its previous hit, wrapping round,
 * and converts the value with ParseSessionInt. Clear empties the lines and forgets the hit, so the
 * next GetInt starts again from the first line.
 */
#include "session/session.h"

#include <cstdio>
#include <limits>
#include <memory>
#include <new>

namespace {

// fgets with a 511-character buffer: at most 510 characters a piece.
constexpr std::size_t PieceLength = 510;
// Eight hex digits fill the 32 bits that ParseSessionInt returns.
constexpr int MaxHexDigits = 8;

// Deleter for unique_ptr, so the file is closed on every return from Read, including the bad_alloc
// path.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The next character with CR LF read as one line end.
int GetTextChar(std::FILE* file)
{
    // A CR followed by LF comes back as a single '\n'. A lone CR is returned as it is, and the
    // character after it is pushed back to be read next.
    const int c = std::getc(file);
    if (c != '\r') return c;
    const int next = std::getc(file);
    if (next == '\n') return '\n';
    if (next != EOF) std::ungetc(next, file);
    return '\r';
}

// Callers never pass an empty piece: the loop adds a character before each test, and the final
// piece is checked for emptiness first.
bool Skipped(const std::string& piece) { return piece.front() == ';' || piece == "\n"; }

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

CLine::CLine(std::string_view lineText)
{
    // Splits at the last '=', so a key may itself contain '=': "a=b=3\n" gives key "a=b" and value
    // "3". A piece without any '=' keeps an empty key and value.
    const std::size_t equals = lineText.rfind('=');
    if (equals == std::string_view::npos) return;
    Key = lineText.substr(0, equals);
    // A last line ending in '=' has no line end to drop: its value is empty.
    const std::size_t after = equals + 1;
    // Drops the piece's final character, which for a piece ending in '\n' is the line end:
    // "gain=12\n" gives value "12".
    if (after < lineText.size()) Value = lineText.substr(after, lineText.size() - after - 1);
}

bool CSession::Read()
{
    // Opened in binary mode so that GetTextChar, not the library, turns CR LF into a line end.
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(m_FileName.c_str(), "rb"));
    if (!file) return false;
    try {
        std::string piece;
        for (int c; (c = GetTextChar(file.get())) != EOF;) {
            piece += static_cast<char>(c);
            // A line longer than 510 characters is cut into several pieces, and each piece is
            // parsed as a line of its own.
            if (c != '\n' && piece.size() < PieceLength) continue;
            if (!Skipped(piece)) m_Lines.emplace_back(piece);
            piece.clear();
        }
        // The file's last piece when it has no line end.
        if (!piece.empty() && !Skipped(piece)) m_Lines.emplace_back(piece);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // A read error (a folder opened as a file, say) is no file read.
    return std::ferror(file.get()) == 0;
}

int32_t CSession::GetInt(std::string_view key)
{
    const std::size_t count = m_Lines.size();
    // With an earlier hit, the scan starts on the line after it and examines count - 1 lines,
    // wrapping round. It reaches every line except the previous hit itself, so repeated keys come
    // back one after another.
    const std::size_t start = m_LastHit ? *m_LastHit + 1 : 0;
    const std::size_t examined = m_LastHit ? count - 1 : count;
    for (std::size_t k = 0; k < examined; ++k) {
        const std::size_t index = (start + k) % count;
        if (m_Lines[index].Key != key) continue;
        const std::optional<int32_t> value = ParseSessionInt(m_Lines[index].Value);
        // The first line whose key matches decides the result: an unparsable value throws at once
        // and leaves m_LastHit as it was.
        if (!value) throw EKeyNotFound();
        m_LastHit = index;
        return *value;
    }
    throw EKeyNotFound();
}

void CSession::Clear()
{
    m_Lines.clear();
    m_LastHit.reset();
}

std::optional<int32_t> ParseSessionInt(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::string_view rest = text.substr(i);

    std::size_t prefix = 0;
    // Hex is marked by "0x", "0X", "$", "x" or "X", after an optional sign.
    if (rest.starts_with("0x") || rest.starts_with("0X"))
        prefix = 2;
    else if (rest.starts_with("$") || rest.starts_with("x") || rest.starts_with("X"))
        prefix = 1;

    if (prefix != 0) {
        const std::string_view digits = rest.substr(prefix);
        // Between one and eight hex digits are accepted, so the pattern cannot overflow 32 bits.
        if (digits.empty() || digits.size() > MaxHexDigits) return std::nullopt;
        uint32_t pattern = 0;
        for (const char c : digits) {
            const int digit = HexDigit(c);
            if (digit < 0) return std::nullopt;
            pattern = (pattern << 4) | static_cast<uint32_t>(digit);
        }
        // A negative hex value is the two's complement of its pattern: "-0x10" gives 0xFFFFFFF0,
        // which is -16. "0xFFFFFFFF" with no sign gives -1.
        if (negative) pattern = 0u - pattern;
        return static_cast<int32_t>(pattern);
    }

    if (rest.empty()) return std::nullopt;
    // Within int32 on the side of the sign: 2147483648 only when negative.
    const int64_t limit = negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min())
                                   : std::numeric_limits<int32_t>::max();
    int64_t magnitude = 0;
    for (const char c : rest) {
        if (c < '0' || c > '9') return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > limit) return std::nullopt;
    }
    // "-2147483648" reaches here with magnitude 2147483648, and its negation fits int32.
    return static_cast<int32_t>(negative ? -magnitude : magnitude);
}
