/*
 * Fills a fixed file information record with the project's version, for both the file and the
 * product, and registers it at start-up for the program's module.
 */
#include "window/console_version.h"

VS_FIXEDFILEINFO ConsoleVersion()
{
    VS_FIXEDFILEINFO info{};
    info.dwSignature = VS_FFI_SIGNATURE;
    info.dwStrucVersion = VS_FFI_STRUCVERSION;
    // The build hands the project's version to the console.
    info.dwFileVersionMS = (KORVANE3_VERSION_MAJOR << 16) | KORVANE3_VERSION_MINOR;
    // The patch takes the high word of the low half and leaves the build word zero, so version
    // 2.5.1 gives an MS of 0x00020005 and an LS of 0x00010000.
    info.dwFileVersionLS = KORVANE3_VERSION_PATCH << 16;
    info.dwProductVersionMS = info.dwFileVersionMS;
    info.dwProductVersionLS = info.dwFileVersionLS;
    info.dwFileFlagsMask = VS_FFI_FILEFLAGSMASK;
    info.dwFileOS = VOS_NT_WINDOWS32;
    info.dwFileType = VFT_APP;
    return info;
}

void DeclareConsoleVersion() { win32::RegisterModuleVersion("korvane3.exe", ConsoleVersion()); }
