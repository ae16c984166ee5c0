// Card settings with control codes of their own: the wave-device
// configuration, the card name, the buffer sizes and the speaker delays.
#include "daveror.h"

namespace {

// The name with its terminator must fit the capability record's field, the same field ReadCardName
// copies back.
constexpr DWORD CARD_NAME_BYTES = sizeof(CapabilitiesRecord::CardName);

bool IsGsifBufferSize(DWORD size)
{
    // Only these six sizes pass: 96 or 4096 fail, and SetGsifBufferSize then returns 0 without
    // sending anything to the card driver.
    for (DWORD allowed : {64u, 128u, 256u, 512u, 1024u, 2048u})
        if (size == allowed) return true;
    return false;
}

}  // namespace

BOOL CDaveror::GetWaveConfig(WaveConfigRecord* record)
{
    return Ioctl(IOCTL_GET_WAVE_CONFIG, NULL, 0, record, sizeof *record);
}

BOOL CDaveror::SetWaveConfig(const WaveConfigRecord* record)
{
    // DeviceIoControl takes a non-const input buffer, so a local copy of the caller's const record
    // is sent instead.
    WaveConfigRecord copy = *record;
    return Ioctl(IOCTL_SET_WAVE_CONFIG, &copy, sizeof copy, NULL, 0);
}

BOOL CDaveror::SetCardName(const char* name)
{
    if (!name) return 0;  // no name is not the empty name
    // The length counts the terminator: a name one byte shorter than the field gives exactly
    // CARD_NAME_BYTES and passes, while one byte longer returns 0 with no ioctl.
    DWORD length = static_cast<DWORD>(lstrlenA(name)) + 1;
    if (length > CARD_NAME_BYTES) return 0;
    char buffer[CARD_NAME_BYTES];
    CopyMemory(buffer, name, length);
    // Only `length` bytes are sent, so the buffer's unwritten tail never leaves this function.
    return Ioctl(IOCTL_SET_CARD_NAME, buffer, length, NULL, 0);
}

BOOL CDaveror::GetWaveBufferSize(DWORD* size) { return Ioctl(IOCTL_GET_WAVE_BUFFER_SIZE, NULL, 0, size, sizeof *size); }

BOOL CDaveror::SetWaveBufferSize(DWORD size) { return Ioctl(IOCTL_SET_WAVE_BUFFER_SIZE, &size, sizeof size, NULL, 0); }

BOOL CDaveror::GetGsifBufferSize(DWORD* size) { return Ioctl(IOCTL_GET_GSIF_BUFFER_SIZE, NULL, 0, size, sizeof *size); }

BOOL CDaveror::SetGsifBufferSize(DWORD size)
{
    if (!IsGsifBufferSize(size)) return 0;
    return Ioctl(IOCTL_SET_GSIF_BUFFER_SIZE, &size, sizeof size, NULL, 0);
}

BOOL CDaveror::SetSpeakerDelay(DWORD speaker, DWORD delay)
{
    SpeakerDelayRecord record = {speaker, delay};
    return Ioctl(IOCTL_SET_SPEAKER_DELAY, &record, sizeof record, NULL, 0);
}

void CDaveror::GetSpeakerDelay(DWORD speaker, DWORD* delay)
{
    SpeakerDelayRecord record = {speaker, 0};
    // The record goes both ways: Speaker selects, and the card driver writes Delay back. A failure
    // is not reported, and *delay then gets the 0 it started with unless the driver wrote it.
    Ioctl(IOCTL_GET_SPEAKER_DELAY, &record, sizeof record, &record, sizeof record);
    *delay = record.Delay;
}
