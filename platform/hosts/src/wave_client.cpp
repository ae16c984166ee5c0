// The wave client: loading the driver, its messages, listing and opening devices.
#include "hosts/wave_client.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace hosts {
namespace {

// On failure the name of the missing entry goes into the exception text.
template <typename Proc>
void Find(HMODULE module, const char* name, Proc& proc)
{
    proc = reinterpret_cast<Proc>(GetProcAddress(module, name));
    if (!proc) throw std::runtime_error(std::string("the wave driver has no entry point ") + name);
}

// What the loader answered, by its name and number.
std::string LoadError(DWORD error)
{
    // Example: error 126 becomes "ERROR_MOD_NOT_FOUND (126)"; codes not listed keep the name
    // "error".
    const char* name = "error";
    switch (error) {
    case ERROR_MOD_NOT_FOUND: name = "ERROR_MOD_NOT_FOUND"; break;
    case ERROR_PROC_NOT_FOUND: name = "ERROR_PROC_NOT_FOUND"; break;
    case ERROR_DLL_INIT_FAILED: name = "ERROR_DLL_INIT_FAILED"; break;
    case ERROR_INVALID_PARAMETER: name = "ERROR_INVALID_PARAMETER"; break;
    }
    return std::string(name) + " (" + std::to_string(error) + ")";
}

// All nine entries are required; the first one missing throws and stops the search.
WaveDriverEntries FindEntries(HMODULE module)
{
    WaveDriverEntries entries{};
    Find(module, "DllMain", entries.DllMain);
    Find(module, "DrvLoad", entries.DrvLoad);
    Find(module, "DrvFree", entries.DrvFree);
    Find(module, "DrvInstall", entries.DrvInstall);
    Find(module, "DrvPnpInstall", entries.DrvPnpInstall);
    Find(module, "DrvConfigure", entries.DrvConfigure);
    Find(module, "DrvRemove", entries.DrvRemove);
    Find(module, "DrvWodMessage", entries.DrvWodMessage);
    Find(module, "DrvWidMessage", entries.DrvWidMessage);
    return entries;
}

// Example: Message(WaveDirection::In, WODM_OPEN, WIDM_OPEN) gives WIDM_OPEN.
UINT Message(WaveDirection direction, UINT out, UINT in) { return direction == WaveDirection::Out ? out : in; }

// The device name, whether or not the driver terminated it.
std::string NameOf(const WCHAR (&name)[MAXPNAMELEN])
{
    // One WCHAR longer and zeroed, so a name that fills all MAXPNAMELEN characters still ends in a
    // terminator.
    WCHAR terminated[MAXPNAMELEN + 1] = {};
    std::copy(std::begin(name), std::end(name), terminated);
    // Room for the UTF-8 of every WCHAR plus the terminator; a failed conversion yields an empty
    // name.
    char text[4 * MAXPNAMELEN + 1];
    if (!WideCharToMultiByte(CP_UTF8, 0, terminated, -1, text, sizeof text, NULL, NULL)) return {};
    return text;
}

// Fills the device from caps even when result is an error. The callers zero the caps, so a failed
// query leaves its fields 0.
template <typename Caps>
WaveDevice DeviceOf(UINT id, MMRESULT result, const Caps& caps)
{
    WaveDevice device;
    device.id = id;
    device.result = result;
    device.name = NameOf(caps.szPname);
    device.manufacturer = caps.wMid;
    device.product = caps.wPid;
    device.version = caps.vDriverVersion;
    device.formats = caps.dwFormats;
    device.channels = caps.wChannels;
    // Compiles for either caps type; WAVEINCAPSW has no dwSupport, so input devices keep the
    // default support.
    if constexpr (requires { caps.dwSupport; }) device.support = caps.dwSupport;
    return device;
}

}  // namespace

// Plain PCM leaves cbSize 0. Example: 2 channels of 16 bits at 48000 give nBlockAlign 4 and 192000
// bytes a second.
WAVEFORMATEXTENSIBLE PcmFormat(WORD channels, DWORD rate, WORD bits)
{
    WAVEFORMATEXTENSIBLE format{};
    format.Format.wFormatTag = WAVE_FORMAT_PCM;
    format.Format.nChannels = channels;
    format.Format.nSamplesPerSec = rate;
    format.Format.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    format.Format.nAvgBytesPerSec = rate * format.Format.nBlockAlign;
    format.Format.wBitsPerSample = bits;
    return format;
}

WAVEFORMATEXTENSIBLE ExtensiblePcmFormat(WORD channels, DWORD rate, WORD bits)
{
    WAVEFORMATEXTENSIBLE format = PcmFormat(channels, rate, bits);
    format.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    // 22 bytes of extension follow the WAVEFORMATEX part.
    format.Format.cbSize = sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX);
    format.Samples.wValidBitsPerSample = bits;
    format.dwChannelMask = channels == 1 ? 0x4 : 0x3;  // centre; front left and right
    format.SubFormat = KSDATAFORMAT_SUBTYPE_PCM;
    return format;
}

// GetLastError is read on the failure path straight after LoadLibraryA, before any other call can
// change it.
WaveClient::WaveClient(const std::string& libraryPath) : module_(LoadLibraryA(libraryPath.c_str()))
{
    if (!module_)
        throw std::runtime_error("cannot load the wave driver " + libraryPath + ": " + LoadError(GetLastError()));
    // The destructor does not run when the constructor throws, so the library is freed here.
    try {
        entries_ = FindEntries(module_);
    } catch (...) {
        FreeLibrary(module_);
        throw;
    }
    // DrvLoad is called only once every entry is found; DrvFree in FreeDriver is its counterpart.
    entries_.DrvLoad(0);
}

WaveClient::~WaveClient() { FreeDriver(); }

// Clearing module_ makes later calls do nothing, so the destructor after an explicit FreeDriver is
// harmless.
void WaveClient::FreeDriver()
{
    if (!module_) return;
    entries_.DrvFree();
    FreeLibrary(module_);
    module_ = nullptr;
}

// The direction chooses between the output and input message entry. The device, instance and
// parameters go to the driver as given.
DWORD WaveClient::Send(WaveDirection direction, UINT device, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                       DWORD_PTR param2) const
{
    const DrvMessageProc entry = direction == WaveDirection::Out ? entries_.DrvWodMessage : entries_.DrvWidMessage;
    return entry(device, message, instance, param1, param2);
}

DWORD WaveClient::Send(const WaveStream& stream, UINT message, DWORD_PTR param1, DWORD_PTR param2) const
{
    return Send(stream.Direction(), stream.Device(), message, stream.Instance(), param1, param2);
}

BOOL WaveClient::CallDllMain(HMODULE module, DWORD reason, LPVOID reserved) const
{
    return entries_.DllMain(module, reason, reserved);
}

// The count query goes to device 0 with no instance or parameters.
DWORD WaveClient::GetNumDevs(WaveDirection direction) const
{
    return Send(direction, 0, Message(direction, WODM_GETNUMDEVS, WIDM_GETNUMDEVS), 0, 0, 0);
}

// The caps buffer's address and byte size travel in param1 and param2.
MMRESULT WaveClient::GetDevCaps(WaveDirection direction, UINT device, void* caps, DWORD size) const
{
    return Send(direction, device, Message(direction, WODM_GETDEVCAPS, WIDM_GETDEVCAPS), 0,
                reinterpret_cast<DWORD_PTR>(caps), size);
}

MMRESULT WaveClient::GetDevCaps(UINT device, WAVEOUTCAPSW& caps) const
{
    return GetDevCaps(WaveDirection::Out, device, &caps, sizeof caps);
}

MMRESULT WaveClient::GetDevCaps(UINT device, WAVEINCAPSW& caps) const
{
    return GetDevCaps(WaveDirection::In, device, &caps, sizeof caps);
}

// Gives one entry for each id below the count, including ids whose caps query failed, with that
// result kept on the device.
std::vector<WaveDevice> WaveClient::ListDevices(WaveDirection direction) const
{
    std::vector<WaveDevice> devices;
    const DWORD count = GetNumDevs(direction);
    for (UINT id = 0; id < count; ++id) {
        if (direction == WaveDirection::Out) {
            WAVEOUTCAPSW caps{};
            const MMRESULT result = GetDevCaps(id, caps);
            devices.push_back(DeviceOf(id, result, caps));
        } else {
            WAVEINCAPSW caps{};
            const MMRESULT result = GetDevCaps(id, caps);
            devices.push_back(DeviceOf(id, result, caps));
        }
    }
    return devices;
}

WaveStream& WaveClient::Open(const WaveOpenRequest& request)
{
    // The handle is a number from a counter, not a system handle; every Open gets a new one.
    const auto handle = reinterpret_cast<HWAVE>(nextHandle_.fetch_add(1));
    WaveStream* stream;
    {
        std::lock_guard guard(streamsLock_);
        // Streams are held through unique_ptr, so a stream's address stays fixed as the vector
        // grows. The lock covers only the list, and the driver is called outside it.
        stream = streams_.emplace_back(std::make_unique<WaveStream>(request.direction, request.device,
                                                                    request.callback, handle))
                     .get();
    }
    WAVEOPENDESC description{};
    description.hWave = handle;
    // The description and the format it points to need only live for this call.
    description.lpFormat = &request.format.Format;
    description.dwCallback = stream->CallbackWord();
    description.dwInstance = stream->User();
    // The address of instance_ goes as the instance parameter, for the driver to store its
    // per-open value there. Later calls on the stream pass that value back through Send.
    stream->openResult_ =
        Send(request.direction, request.device, Message(request.direction, WODM_OPEN, WIDM_OPEN),
             reinterpret_cast<DWORD_PTR>(&stream->instance_), reinterpret_cast<DWORD_PTR>(&description),
             request.flags | stream->CallbackFlags());
    // The stream is returned even when the open failed; the driver's answer stays in openResult_.
    return *stream;
}

MMRESULT WaveClient::Close(const WaveStream& stream) const
{
    return Send(stream, Message(stream.Direction(), WODM_CLOSE, WIDM_CLOSE));
}

MMRESULT WaveClient::Prepare(const WaveStream& stream, WAVEHDR& header) const
{
    const MMRESULT result = Send(stream, Message(stream.Direction(), WODM_PREPARE, WIDM_PREPARE),
                                 reinterpret_cast<DWORD_PTR>(&header), sizeof header);
    // A driver that leaves preparing to its caller gets the header flagged here instead, and the
    // call counts as a success.
    if (result != MMSYSERR_NOTSUPPORTED) return result;
    header.dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT WaveClient::Unprepare(const WaveStream& stream, WAVEHDR& header) const
{
    const MMRESULT result = Send(stream, Message(stream.Direction(), WODM_UNPREPARE, WIDM_UNPREPARE),
                                 reinterpret_cast<DWORD_PTR>(&header), sizeof header);
    if (result != MMSYSERR_NOTSUPPORTED) return result;
    // A header still in the queue cannot be unprepared; the caller must wait until the driver
    // returns it.
    if (header.dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
    header.dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

// Messages that belong to one direction only are sent by their fixed number, not chosen through
// Message.
MMRESULT WaveClient::Write(const WaveStream& stream, WAVEHDR& header) const
{
    return Send(stream, WODM_WRITE, reinterpret_cast<DWORD_PTR>(&header), sizeof header);
}

MMRESULT WaveClient::AddBuffer(const WaveStream& stream, WAVEHDR& header) const
{
    return Send(stream, WIDM_ADDBUFFER, reinterpret_cast<DWORD_PTR>(&header), sizeof header);
}

MMRESULT WaveClient::Pause(const WaveStream& stream) const { return Send(stream, WODM_PAUSE); }
MMRESULT WaveClient::Restart(const WaveStream& stream) const { return Send(stream, WODM_RESTART); }
MMRESULT WaveClient::Start(const WaveStream& stream) const { return Send(stream, WIDM_START); }
MMRESULT WaveClient::Stop(const WaveStream& stream) const { return Send(stream, WIDM_STOP); }

MMRESULT WaveClient::Reset(const WaveStream& stream) const
{
    return Send(stream, Message(stream.Direction(), WODM_RESET, WIDM_RESET));
}

MMRESULT WaveClient::GetPosition(const WaveStream& stream, MMTIME& time, UINT size) const
{
    return Send(stream, Message(stream.Direction(), WODM_GETPOS, WIDM_GETPOS), reinterpret_cast<DWORD_PTR>(&time),
                size);
}

MMRESULT WaveClient::GetVolume(const WaveStream& stream, DWORD& volume) const
{
    // The driver writes the volume through the pointer in param1.
    return Send(stream, WODM_GETVOLUME, reinterpret_cast<DWORD_PTR>(&volume));
}

MMRESULT WaveClient::SetVolume(const WaveStream& stream, DWORD volume) const
{
    // The volume value itself travels in param1.
    return Send(stream, WODM_SETVOLUME, volume);
}

// Returns the last byte position read, whether or not it reached `bytes`; the caller compares the
// two to tell a time-out. Example: with bytes 4096 and a position stuck at 1024, it returns 1024
// after timeoutMs.
DWORD WaveClient::WaitForPosition(const WaveStream& stream, DWORD bytes, DWORD timeoutMs) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        MMTIME time{};
        time.wType = TIME_BYTES;
        GetPosition(stream, time);
        // The position is read before the deadline is checked, so even a time-out returns a fresh
        // reading.
        if (time.u.cb >= bytes || std::chrono::steady_clock::now() >= deadline) return time.u.cb;
        // The driver's worker moves the position; there is nothing to wait on but time.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

}  // namespace hosts
