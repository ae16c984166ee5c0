/*
 * Finds the card's sessions folder beside the program, gives a path the ".kvs" extension, runs the
 * standard open and save dialogs on that folder, and removes the shell's recent-documents link for
 * a file name.
 */
#include "session/session_files.h"

#include "window/start_up.h"

namespace {

const char SessionExtension[] = ".kvs";
// Two description/pattern pairs; the list ends in a second NUL.
const char SessionFilter[] = "Korvane3 sessions (*.kvs)\0*.kvs\0All files (*.*)\0*.*\0";

}  // namespace

std::string SessionsFolder(const char* cardName) { return ProgramDir + cardName + " sessions"; }

std::string WithSessionExtension(const std::string& path)
{
    return path.ends_with(SessionExtension) ? path : path + SessionExtension;
}

std::optional<ChosenSessionFile> ChooseSessionFile(HWND owner, const std::string& folder, bool save)
{
    char file[MAX_PATH] = {};
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = SessionFilter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    // The buffer is of char, so its byte size is also its length in characters, MAX_PATH including
    // the terminating NUL.
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = folder.c_str();
    ofn.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | (save ? OFN_OVERWRITEPROMPT : 0);
    // With no default extension the dialog returns the name as typed, so a name typed without
    // ".kvs" comes back without it.
    ofn.lpstrDefExt = nullptr;
    const BOOL chosen = save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
    if (!chosen) return std::nullopt;
    // Out of the fixed buffer at once: every later path is a string.
    ChosenSessionFile result{file, {}};
    // When the offset lies past the copied path's length, fileName stays empty instead of substr
    // throwing out_of_range.
    if (ofn.nFileOffset <= result.path.size()) result.fileName = result.path.substr(ofn.nFileOffset);
    return result;
}

void DeleteRecentLink(const std::string& fileName)
{
    char profile[MAX_PATH];
    const DWORD length = GetEnvironmentVariableA("USERPROFILE", profile, sizeof profile);
    // Zero means the variable is not set; a length at or over the buffer size is the size needed,
    // and the buffer then does not hold the value.
    if (length == 0 || length >= sizeof profile) return;
    DeleteFileA((std::string(profile) + "/Recent/" + fileName + ".lnk").c_str());
}
