// The braced text of a GUID, written into a buffer of the caller's.
#pragma once

#include "com/com_types.h"
#include "win32/guid_text.h"

namespace com {

constexpr int kGuidTextSize = static_cast<int>(win32::kGuidTextLength) + 1;  // and the terminator

// Upper case, as StringFromCLSID gives it, into kGuidTextSize characters.
void FormatGuid(REFGUID guid, OLECHAR* text);

}  // namespace com
