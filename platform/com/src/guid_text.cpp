// Class identifiers to text and back, in COM's braced form, by the Win32
// layer's GUID text.
#include "com/guid_text.h"

#include <cstddef>
#include <optional>

#include "com/task_memory.h"
#include "guid_format.h"
#include "win32/guid_text.h"

void com::FormatGuid(REFGUID guid, OLECHAR* text)
{
    const win32::GuidText narrow(guid, win32::GuidCase::Upper, win32::GuidBraces::With);
    for (const char c : narrow.View()) *text++ = static_cast<OLECHAR>(c);
    *text = 0;
}

HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text)
{
    if (text == nullptr) return E_INVALIDARG;
    *text = static_cast<LPOLESTR>(CoTaskMemAlloc(com::kGuidTextSize * sizeof(OLECHAR)));
    if (*text == nullptr) return E_OUTOFMEMORY;
    com::FormatGuid(clsid, *text);
    return S_OK;
}

HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid)
{
    if (clsid == nullptr) return E_INVALIDARG;
    *clsid = GUID{};
    if (text == nullptr) return CO_E_CLASSSTRING;
    // Only the text's first characters are read: one past the length a GUID has, at most.
    char narrow[com::kGuidTextSize];
    std::size_t length = 0;
    for (; length < sizeof narrow && text[length] != 0; ++length) {
        if (text[length] > 0x7F) return CO_E_CLASSSTRING;
        narrow[length] = static_cast<char>(text[length]);
    }
    const std::optional<GUID> guid = win32::ParseGuid({narrow, length}, win32::GuidBraces::With);
    if (!guid) return CO_E_CLASSSTRING;
    *clsid = *guid;
    return NOERROR;
}
