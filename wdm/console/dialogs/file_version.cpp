/*
 * Reads a file's fixed version record through the Win32 version API and formats its first three
 * fields. It returns early with `out` left empty when any step fails.
 */
#include "dialogs/file_version.h"

#include <vcl.h>

#include <vector>

#include <win32/version_info.h>

void GetFileVersionString(const char* fileName, std::string& out)
{
    out.clear();
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(fileName, &handle);
    if (size == 0) return;
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoA(fileName, handle, size, block.data())) return;
    LPVOID fixed = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block.data(), "\\", &fixed, &length) || fixed == nullptr ||
        length != sizeof(VS_FIXEDFILEINFO))
        return;
    const auto* info = static_cast<const VS_FIXEDFILEINFO*>(fixed);
    const unsigned major = info->dwFileVersionMS >> 16;
    const unsigned minor = info->dwFileVersionMS & 0xFFFF;
    const unsigned third = info->dwFileVersionLS >> 16;
    // The minor field is zero-padded to two digits: 2.5.0 gives "2.05", 12.0.0 gives "12.00", and
    // 2.5.3 gives "2.05.3".
    out = third != 0 ? Format("%u.%02u.%u", major, minor, third) : Format("%u.%02u", major, minor);
}
