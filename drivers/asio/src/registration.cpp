// The keys of an in-process server under HKEY_CLASSES_ROOT\CLSID and of an
// ASIO driver under HKEY_LOCAL_MACHINE\SOFTWARE\ASIO.
#include "registration.h"

#include "registry_routines.h"

namespace {

constexpr DWORD PATH_SIZE = 360;
constexpr int CLSID_TEXT_SIZE = 100;

// Lowers only ASCII A to Z, in place, so that two paths passed through it compare without regard
// to case; every other byte is left as it is.
void LowerCase(char* text)
{
    for (; *text; ++text)
        if (*text >= 'A' && *text <= 'Z') *text = static_cast<char>(*text - 'A' + 'a');
}

// The module's lower-cased path and the class identifier's braced text.
LONG GetServerIdentity(REFCLSID clsid, const char* moduleFileName, char (&path)[PATH_SIZE],
                       char (&clsidText)[CLSID_TEXT_SIZE])
{
    // Only looks up a module already loaded in this process by that file name; nothing is loaded
    // here.
    HMODULE module = GetModuleHandleA(moduleFileName);
    if (!module) return REGISTER_NO_MODULE;
    // Emptied first, so a failed GetModuleFileNameA shows up as an empty path rather than stale
    // bytes.
    path[0] = '\0';
    GetModuleFileNameA(module, path, PATH_SIZE);
    if (path[0] == '\0') return REGISTER_NO_PATH;
    LowerCase(path);

    LPOLESTR text;
    if (FAILED(StringFromCLSID(clsid, &text))) return REGISTER_NO_CLSID_TEXT;
    // A length of -1 converts up to and including the terminator; a result of 0 means failure, for
    // instance text that does not fit CLSID_TEXT_SIZE.
    int converted = WideCharToMultiByte(CP_ACP, 0, text, -1, clsidText, CLSID_TEXT_SIZE, NULL, NULL);
    // The COM string is freed whether or not the conversion succeeded.
    CoTaskMemFree(text);
    return converted ? 0 : REGISTER_NO_ANSI_TEXT;
}

}  // namespace

LONG RegisterAsioDriver(REFCLSID clsid, const char* moduleFileName, const char* driverName, const char* description,
                        const char* threadingModel)
{
    char path[PATH_SIZE];
    char clsidText[CLSID_TEXT_SIZE];
    // Any nonzero code from the identity step is returned as it is, before the registry is
    // touched.
    if (LONG code = GetServerIdentity(clsid, moduleFileName, path, clsidText)) return code;

    char classKey[512];
    char serverKey[512];
    wsprintfA(classKey, "%s\\%s", "CLSID", clsidText);
    wsprintfA(serverKey, "%s\\%s\\%s", "CLSID", clsidText, "InprocServer32");

    // The class keys stay as they are while they name this very file.
    bool writeClass = true;
    // A class key whose server path differs, or cannot be read, is deleted with its whole tree and
    // written anew.
    if (RegistryKeyExists(HKEY_CLASSES_ROOT, classKey) == 1) {
        // The stored path has no terminator of its own; the buffer's last byte is one.
        char storedPath[PATH_SIZE + 1] = {};
        // Its result is not checked: a missing value, or one longer than PATH_SIZE, leaves the
        // buffer empty. An empty buffer never equals the nonempty module path, so the tree is
        // replaced.
        RegistryReadValue(HKEY_CLASSES_ROOT, serverKey, NULL, storedPath, PATH_SIZE);
        LowerCase(storedPath);
        if (lstrcmpA(storedPath, path) == 0)
            writeClass = false;
        else if (RegistryDeleteTree(HKEY_CLASSES_ROOT, "CLSID", clsidText) != 0)
            return REGISTER_REGISTRY_FAILED;
    }
    // The short-circuit stops at the first failing write. Each key is created before a value is
    // set on it, because RegistrySetString only opens existing keys.
    if (writeClass && (RegistryCreateSubkey(HKEY_CLASSES_ROOT, "CLSID", clsidText) != 0 ||
                       RegistrySetString(HKEY_CLASSES_ROOT, classKey, NULL, description) != 0 ||
                       RegistryCreateSubkey(HKEY_CLASSES_ROOT, classKey, "InprocServer32") != 0 ||
                       RegistrySetString(HKEY_CLASSES_ROOT, serverKey, NULL, path) != 0 ||
                       RegistrySetString(HKEY_CLASSES_ROOT, serverKey, "ThreadingModel", threadingModel) != 0))
        return REGISTER_REGISTRY_FAILED;

    // The driver key is made afresh every time, its settings with it.
    char asioKey[512];
    char driverKey[512];
    wsprintfA(asioKey, "%s\\%s", "SOFTWARE", "ASIO");
    wsprintfA(driverKey, "%s\\%s\\%s", "SOFTWARE", "ASIO", driverName);
    // Only this driver's subkey is deleted, so SOFTWARE\ASIO and other drivers' keys under it
    // stay; the ASIO key is created only when it is missing.
    if (RegistryKeyExists(HKEY_LOCAL_MACHINE, asioKey) == 1) {
        if (RegistryKeyExists(HKEY_LOCAL_MACHINE, driverKey) == 1 &&
            RegistryDeleteTree(HKEY_LOCAL_MACHINE, asioKey, driverName) != 0)
            return REGISTER_REGISTRY_FAILED;
    } else if (RegistryCreateSubkey(HKEY_LOCAL_MACHINE, "SOFTWARE", "ASIO") != 0) {
        return REGISTER_REGISTRY_FAILED;
    }
    // The fresh key gets only CLSID and Description; a Settings subkey under the old key went with
    // the delete.
    if (RegistryCreateSubkey(HKEY_LOCAL_MACHINE, asioKey, driverName) != 0 ||
        RegistrySetString(HKEY_LOCAL_MACHINE, driverKey, "CLSID", clsidText) != 0 ||
        RegistrySetString(HKEY_LOCAL_MACHINE, driverKey, "Description", description) != 0)
        return REGISTER_REGISTRY_FAILED;
    return 0;
}

// Removes the class tree whatever server path it names, then the driver key. Keys that are already
// gone count as success, so a second call also returns 0.
LONG UnregisterAsioDriver(REFCLSID clsid, const char* moduleFileName, const char* driverName)
{
    char path[PATH_SIZE];
    char clsidText[CLSID_TEXT_SIZE];
    if (LONG code = GetServerIdentity(clsid, moduleFileName, path, clsidText)) return code;

    char classKey[512];
    wsprintfA(classKey, "%s\\%s", "CLSID", clsidText);
    if (RegistryKeyExists(HKEY_CLASSES_ROOT, classKey) == 1 &&
        RegistryDeleteTree(HKEY_CLASSES_ROOT, "CLSID", clsidText) != 0)
        return REGISTER_REGISTRY_FAILED;

    char asioKey[512];
    char driverKey[512];
    wsprintfA(asioKey, "%s\\%s", "SOFTWARE", "ASIO");
    wsprintfA(driverKey, "%s\\%s\\%s", "SOFTWARE", "ASIO", driverName);
    // Without an ASIO key there is no driver key to remove.
    if (RegistryKeyExists(HKEY_LOCAL_MACHINE, asioKey) != 1) return 0;
    if (RegistryKeyExists(HKEY_LOCAL_MACHINE, driverKey) == 1 &&
        RegistryDeleteTree(HKEY_LOCAL_MACHINE, asioKey, driverName) != 0)
        return REGISTER_REGISTRY_FAILED;
    return 0;
}
