// GUIDs as text, "{5B2E7C41-93AD-4F06-8E1B-2C7D90A4F356}": Data1, Data2 and
// Data3 in hexadecimal, most significant digit first, then Data4's eight
// bytes in order, in upper case as COM writes them or in lower case as the
// registry's device keys do, with braces or without.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "win32/types.h"

namespace win32 {

enum class GuidCase { Upper, Lower };
enum class GuidBraces { With, Without };

// 36 characters, 38 with the braces.
inline constexpr std::size_t kGuidTextLength = 38;

// The text in a buffer of its own, terminated.
class GuidText {
public:
    GuidText(const GUID& guid, GuidCase letters, GuidBraces braces);
    std::string_view View() const { return {m_Text, m_Length}; }
    const char* CStr() const { return m_Text; }

private:
    char m_Text[kGuidTextLength + 1];
    std::size_t m_Length;
};

// The GUID of a text in either letter case, with the braces or without as
// asked; nothing for any other text.
std::optional<GUID> ParseGuid(std::string_view text, GuidBraces braces);

}  // namespace win32
