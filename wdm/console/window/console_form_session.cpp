// The session files on the window: a session written from the card and the
// window or read back onto them by its path, and the "&Save" and "&Load"
// buttons that ask for the file.
#include <filesystem>
#include <string>

#include <vcl.h>

#include "session/session.h"
#include "session/session_files.h"
#include "session/session_reader.h"
#include "session/session_writer.h"
#include "strips/mode_panel.h"
#include "window/console_form.h"
#include "window/start_up.h"

void TConsoleForm::WriteSession(const std::string& path)
{
    if (!ReplaceSessionFile(path, SessionText(*this, *FCard))) {
        Application->MessageBox(Format("Could not create \"%s\"", path), ErrorCaption, MB_OK);
        return;
    }
    SessionName = path;
}

void TConsoleForm::SaveButtonClick(TObject*)
{
    const std::string folder = SessionsFolder(FCard->GetCardName());
    if (!CreateDirectoryA(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        Application->MessageBox(Format("Unable to create directory \"%s\"", folder), ErrorCaption, MB_OK);
        return;
    }
    const auto chosen = ChooseSessionFile(Handle(), folder, true);
    if (!chosen) return;
    // The dialog asked about the name as typed; the extended one may exist too.
    const std::string path = WithSessionExtension(chosen->path);
    std::error_code error;
    if (path != chosen->path && std::filesystem::exists(path, error) &&
        Application->MessageBox(Format("%s already exists.\nDo you want to replace it?", path), "Korvane3",
                                MB_YESNO) != IDYES)
        return;
    WriteSession(path);
    UpdateCaption();
}

void TConsoleForm::ReadSession(const std::string& path)
{
    CSession session(path);
    if (!session.Read()) {
        Application->MessageBox(Format("Unable to open %s", path), ErrorCaption, MB_OK);
        return;
    }
    int bus = -1;
    try {
        bus = ApplySession(*this, *FCard, session);
    } catch (const EKeyNotFound&) {
        Application->MessageBox("Sorry; this session file doesn't seem to be formatted correctly.", ErrorCaption,
                                MB_OK);
        return;
    } catch (const EWrongCardType&) {
        Application->MessageBox("Sorry; this session file isn't for this type of hardware.", ErrorCaption, MB_OK);
        return;
    }
    // The clock panel first: the mode it reads lays the window out and sets
    // the busses that can be shown.
    FModePanel->ReadInputClock();
    FModePanel->ReadMode();
    SelectBus(bus, true);
    SessionName = path;
    UpdateCaption();
}

void TConsoleForm::LoadButtonClick(TObject*)
{
    const auto chosen = ChooseSessionFile(Handle(), SessionsFolder(FCard->GetCardName()), false);
    if (!chosen) return;
    ReadSession(WithSessionExtension(chosen->path));
    if (PlatformVersion.dwPlatformId == VER_PLATFORM_WIN32_NT) DeleteRecentLink(chosen->fileName);
}
