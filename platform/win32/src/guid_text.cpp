/*
 * Converts a GUID to and from its dashed hex text, with or without braces, in upper- or lowercase
 * digits. Both directions pass through a 16-byte array in the order the text shows: Data1, Data2
 * and Data3 most significant byte first, then Data4 as stored. Because of that, formatting and
 * parsing share one table of digit positions and one of dash positions. Formatting fills the
 * object's own buffer and ends it with a terminator. Parsing checks length, braces and dashes
 * before it reads any digit, and gives nullopt on the first mismatch.
 */
#include "win32/guid_text.h"

#include <array>

namespace win32 {
namespace {

// The text's 16 bytes, each two digits, in the order the text shows them,
// and the dashes between its groups, counted without the opening brace.
constexpr std::array<std::size_t, 16> kBytePositions = {0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};
constexpr std::array<std::size_t, 4> kDashPositions = {8, 13, 18, 23};
constexpr std::size_t kBareLength = kGuidTextLength - 2;

std::array<BYTE, 16> ToBytes(const GUID& guid)
{
    std::array<BYTE, 16> bytes{};
    // Data1 goes out most significant byte first: for 0x12345678, i=0 shifts by 24 and gives 0x12,
    // and i=3 shifts by 0 and gives 0x78. The cast keeps only the low byte.
    for (std::size_t i = 0; i < 4; ++i) bytes[i] = static_cast<BYTE>(guid.Data1 >> (24 - 8 * i));
    bytes[4] = static_cast<BYTE>(guid.Data2 >> 8);
    bytes[5] = static_cast<BYTE>(guid.Data2);
    bytes[6] = static_cast<BYTE>(guid.Data3 >> 8);
    bytes[7] = static_cast<BYTE>(guid.Data3);
    for (std::size_t i = 0; i < 8; ++i) bytes[8 + i] = guid.Data4[i];
    return bytes;
}

GUID FromBytes(const std::array<BYTE, 16>& bytes)
{
    GUID guid{};
    // Each byte is shifted in from the right, which undoes ToBytes: bytes 12 34 56 78 build
    // 0x12345678 again.
    for (std::size_t i = 0; i < 4; ++i) guid.Data1 = (guid.Data1 << 8) | bytes[i];
    guid.Data2 = static_cast<WORD>((bytes[4] << 8) | bytes[5]);
    guid.Data3 = static_cast<WORD>((bytes[6] << 8) | bytes[7]);
    for (std::size_t i = 0; i < 8; ++i) guid.Data4[i] = bytes[8 + i];
    return guid;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

GuidText::GuidText(const GUID& guid, GuidCase letters, GuidBraces braces)
{
    const char* const digits = letters == GuidCase::Upper ? "0123456789ABCDEF" : "0123456789abcdef";
    // With braces, the bare text starts one character in, and the length grows by two for the
    // braces.
    const std::size_t first = braces == GuidBraces::With ? 1 : 0;
    char* const bare = m_Text + first;
    const std::array<BYTE, 16> bytes = ToBytes(guid);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // High nibble first: byte 0xA7 writes 'A' (or 'a') and then '7'.
        bare[kBytePositions[i]] = digits[bytes[i] >> 4];
        bare[kBytePositions[i] + 1] = digits[bytes[i] & 0xF];
    }
    for (const std::size_t position : kDashPositions) bare[position] = '-';
    m_Length = kBareLength + 2 * first;
    if (first != 0) {
        m_Text[0] = '{';
        // With braces m_Length is kBareLength + 2, so m_Length - 1 is the last character, after
        // the bare text.
        m_Text[m_Length - 1] = '}';
    }
    m_Text[m_Length] = '\0';
}

std::optional<GUID> ParseGuid(std::string_view text, GuidBraces braces)
{
    if (braces == GuidBraces::With) {
        // Braced text must have the full length and a brace at each end. It is then cut down to
        // the bare part, so the checks below serve both forms.
        if (text.size() != kGuidTextLength || text.front() != '{' || text.back() != '}') return std::nullopt;
        text = text.substr(1, kBareLength);
    }
    if (text.size() != kBareLength) return std::nullopt;
    for (const std::size_t position : kDashPositions)
        if (text[position] != '-') return std::nullopt;
    std::array<BYTE, 16> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int high = HexValue(text[kBytePositions[i]]);
        const int low = HexValue(text[kBytePositions[i] + 1]);
        // A single character that is not a hex digit rejects the whole text. Either letter case is
        // accepted, whatever case was written.
        if (high < 0 || low < 0) return std::nullopt;
        bytes[i] = static_cast<BYTE>(high << 4 | low);
    }
    return FromBytes(bytes);
}

}  // namespace win32
