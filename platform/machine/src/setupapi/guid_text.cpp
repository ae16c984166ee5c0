/*
 * Converts GUIDs to and from braced text through the win32 layer, writing hex digits in lowercase.
 */
#include "setupapi/guid_text.h"

#include "win32/guid_text.h"

namespace machine::setupapi {

std::optional<GUID> ParseGuid(std::string_view text) { return win32::ParseGuid(text, win32::GuidBraces::With); }

std::string FormatGuid(const GUID& guid)
{
    return std::string(win32::GuidText(guid, win32::GuidCase::Lower, win32::GuidBraces::With).View());
}

}  // namespace machine::setupapi
