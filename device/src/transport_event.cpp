/*
 * Makes a named auto-reset event whose name carries a fresh counter reading; a name already in use
 * is closed and tried again, up to eight times, and null means none was made.
 */
#include "transport_event.h"

namespace {
constexpr int NAME_ATTEMPTS = 8;
}

HANDLE CreateTransportEvent(char (&name)[128], CounterReader readCounter)
{
    for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
        LARGE_INTEGER counter;
        counter.QuadPart = 0;
        readCounter(&counter);
        wsprintfA(name, "Daveror transport 0x%x%08x", static_cast<DWORD>(counter.HighPart), counter.LowPart);
        HANDLE event = CreateEventA(NULL, FALSE, FALSE, name);
        if (!event) return nullptr;
        if (GetLastError() != ERROR_ALREADY_EXISTS) return event;
        CloseHandle(event);
    }
    return nullptr;
}
