// Registration of the driver as a COM in-process server and as an ASIO
// driver, and its removal. Both return 0, or the code of the step that
// failed: a registry write that fails (a full disk, a read-only machine)
// ends them, so that no half-made registration is reported as made.
#pragma once

#include <objbase.h>

constexpr LONG REGISTER_NO_MODULE = -101;      // no module of that file name is loaded
constexpr LONG REGISTER_NO_PATH = -102;        // the module's path came back empty
constexpr LONG REGISTER_NO_CLSID_TEXT = -103;  // StringFromCLSID failed
constexpr LONG REGISTER_NO_ANSI_TEXT = -104;   // its text would not convert to ANSI
constexpr LONG REGISTER_REGISTRY_FAILED = -1;  // a registry routine failed to write

LONG RegisterAsioDriver(REFCLSID clsid, const char* moduleFileName, const char* driverName, const char* description,
                        const char* threadingModel);
LONG UnregisterAsioDriver(REFCLSID clsid, const char* moduleFileName, const char* driverName);
