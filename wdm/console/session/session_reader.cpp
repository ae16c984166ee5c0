#include "session/session_reader.h"

#include <cstdint>
#include <limits>
#include <string>

#include <vcl.h>

#include "session/session_keys.h"
#include "strips/card_features.h"
#include "strips/master_panel.h"
#include "window/card_restart.h"
#include "window/console_form.h"
#include "window/start_up.h"

namespace keys = session_keys;

namespace {

const char* const SessionCaption = "Korvane3";
constexpr DWORD CardTypeBits = 0xFFFF;

// Whole dB back to 1/256 dB, wrapping around at 32 bits as the Windows
// program does for a hand-edited value beyond the range.
LONG FromWholeDb(int32_t value) { return static_cast<LONG>(static_cast<uint32_t>(value) << 8); }

BYTE LowByte(int32_t value) { return static_cast<BYTE>(value & 0xFF); }

// One direction of the configuration: its count, within the record's
// entries, then each entry's mode and width.
void ReadWaveEntries(CSession& session, const char* countKey, const char* direction, WORD& count,
                     WaveConfigEntry* entries)
{
    const int32_t n = session.GetInt(countKey);
    if (n < 0 || n > WAVE_CONFIG_ENTRIES) throw EKeyNotFound();
    count = static_cast<WORD>(n);
    for (int k = 0; k < n; ++k) {
        entries[k].Mode = LowByte(session.GetInt(keys::WaveEntry(direction, k, "mode")));
        entries[k].Width = LowByte(session.GetInt(keys::WaveEntry(direction, k, "width")));
    }
}

// The session's wave-device configuration, when it differs from the card's
// or is not in effect, sent and brought into effect by a restart the user
// agrees to.
void ApplySessionWaveConfig(TConsoleForm& form, CSession& session, CDaveror& card)
{
    WaveConfigRecord record{};
    ReadWaveEntries(session, keys::WaveOutCount, "output", record.OutputCount, record.Outputs);
    ReadWaveEntries(session, keys::WaveInCount, "input", record.InputCount, record.Inputs);
    WaveConfigRecord current{};
    card.GetWaveConfig(&current);

    if (PlatformVersion.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) return;
    if (SameWaveConfig(record, current) && (current.Flags & WAVE_CONFIG_IN_EFFECT) != 0) return;
    if (IsCardInUse(card)) {
        Application->MessageBox(Format("%s is either in use or turned off; the wave device\n"
                                       "configuration for this session cannot be applied right now.",
                                       card.GetCardName()),
                                SessionCaption, MB_OK);
        return;
    }
    if (Application->MessageBox("This session contains a wave device configuration different\n"
                                "from the one currently in use.\n\n"
                                "It may take several minutes to change the configuration.\n"
                                "Would you like to switch to the new configuration?",
                                "New wave device configuration", MB_YESNO) != IDYES)
        return;

    card.SetWaveConfig(&record);
    const std::string caption = form.Caption();
    form.SetText("Restarting driver...");
    form.Repaint();
    RestartCard(form, card, "Fail1", "Fail2");
    form.SetText(caption);
}

// The values of a session, applied in the writer's order. A missing key or
// a bad number throws EKeyNotFound, and what was applied before it stays.
class CSessionApply {
public:
    CSessionApply(TConsoleForm& form, CDaveror& card, CSession& session)
        : m_Form(form), m_Card(card), m_Session(session), m_Caps(*form.Caps), m_Counts(*form.Caps)
    {
    }

    // The output bus to show: the saved one less 1.
    int Apply()
    {
        if ((static_cast<DWORD>(Get(keys::CardType)) & CardTypeBits) != m_Caps.Family) throw EWrongCardType();
        const int32_t current = Get(keys::CurrentOutputBus);
        const int bus = current > std::numeric_limits<int32_t>::min() ? current - 1 : -1;
        InputBusses();
        Monitors();
        if (m_Caps.VirtualOutputs != 0)
            VirtualPlayback();
        else
            Playback();
        OutputBusses();
        Clocks();
        MiscSettings();
        if (m_Form.LoadSessionWaveConfig) ApplySessionWaveConfig(m_Form, m_Session, m_Card);
        for (int s = 0; s < SESSION_SPEAKERS; ++s)
            m_Card.SetSpeakerDelay(static_cast<DWORD>(s), static_cast<DWORD>(Get(keys::SpeakerDelay(s))));
        return bus;
    }

private:
    int32_t Get(const std::string& key) { return m_Session.GetInt(key); }
    DWORD GetDword(const std::string& key) { return static_cast<DWORD>(Get(key)); }

    void InputBusses()
    {
        for (int i = 0; i < m_Counts.Inputs; ++i) {
            const auto input = static_cast<WORD>(i);
            if (m_Caps.InputFlags[i] & INPUT_FLAG_TRIM) m_Card.SetInputTrim(input, Get(keys::InputBus(i, "gain")));
            if (m_Caps.InputFlags[i] & INPUT_FLAG_NOMINAL)
                m_Card.SetInputNominal(input, GetDword(keys::InputBus(i, "nominal")));
        }
    }

    void Monitors()
    {
        Routes(keys::MonitorRoutes, m_Counts.Inputs);
        // Only the pairs the window has a strip for keep gang states.
        for (int j = 0; j < m_Counts.Inputs; j += 2)
            if (m_Form.HasInputStrip(j)) RouteGangs(keys::MonitorRoutes, j, m_Form.InStrips[j]);
    }

    void VirtualPlayback()
    {
        Routes(keys::PlaybackRoutes, m_Counts.Pipes);
        for (int p = 0; p < m_Form.PlaybackStrips(); p += 2) RouteGangs(keys::PlaybackRoutes, p, m_Form.OutStrips[p]);
    }

    // The gain, mute and pan of every channel on every output pair.
    void Routes(const keys::RouteSection& section, int channels)
    {
        for (int b = 0; b < m_Counts.OutputBusses; b += 2) {
            for (int c = 0; c < channels; ++c) {
                const auto channel = static_cast<WORD>(c), bus = static_cast<WORD>(b);
                (m_Card.*section.SetGain)(channel, bus, FromWholeDb(Get(keys::Route(section.Kind, c, b, "gain"))));
                (m_Card.*section.SetMute)(channel, bus, GetDword(keys::Route(section.Kind, c, b, "mute")));
                (m_Card.*section.SetPan)(channel, bus, GetDword(keys::Route(section.Kind, c, b, "pan")));
            }
        }
    }

    // The gang states of the strip of the channel pair from `channel`, one
    // an output pair.
    void RouteGangs(const keys::RouteSection& section, int channel, CStrip& strip)
    {
        BYTE gangs[SESSION_GANG_BYTES] = {};
        for (int b = 0; b < m_Counts.OutputBusses; b += 2)
            gangs[b / 2] = LowByte(Get(keys::PairRouteGang(section.Kind, channel, b)));
        strip.SetGangs(gangs, m_Counts.OutputPairs);
    }

    // Without virtual outputs, pipe p plays on bus p, and the first strip
    // keeps the gang state of pipe pair p at index p / 2.
    void Playback()
    {
        for (int p = 0; p < m_Counts.Pipes; ++p) {
            const auto pipe = static_cast<WORD>(p);
            m_Card.SetPipeGain(pipe, pipe, FromWholeDb(Get(keys::Playback(p, "gain"))));
            m_Card.SetPipeMute(pipe, pipe, GetDword(keys::Playback(p, "mute")));
        }
        BYTE gangs[SESSION_GANG_BYTES] = {};
        for (int p = 0; p < m_Counts.Pipes; p += 2)
            gangs[p / 2] = LowByte(Get(keys::PlaybackGang(p)));
        m_Form.OutStrips[0].SetGangs(gangs, m_Counts.OutputPairs);
    }

    void OutputBusses()
    {
        for (int b = 0; b < m_Counts.OutputBusses; ++b) {
            const auto bus = static_cast<WORD>(b);
            m_Card.SetBusOutGain(bus, FromWholeDb(Get(keys::OutputBus(b, "gain"))));
            m_Card.SetBusOutMute(bus, GetDword(keys::OutputBus(b, "mute")));
            if (m_Caps.OutputBusFlags[b] & BUS_FLAG_NOMINAL)
                m_Card.SetBusOutNominal(bus, GetDword(keys::OutputBus(b, "nominal")));
        }
        BYTE gangs[SESSION_GANG_BYTES] = {};
        for (int b = 0; b < m_Counts.OutputBusses; b += 2)
            gangs[b / 2] = LowByte(Get(keys::OutputBusGang(b)));
        m_Form.MasterPanel()->SetGangStates(gangs, m_Counts.OutputPairs);
    }

    // Clocks and modes are set only when they differ from the card's.
    void Clocks()
    {
        const DWORD clock = GetDword(keys::InputClock);
        DWORD current = 0;
        m_Card.GetInputClock(&current);
        if (clock != current) m_Card.SetInputClock(clock);
        if (HasDigitalModeSwitch(m_Caps)) {
            const DWORD mode = GetDword(keys::DigitalMode);
            DWORD currentMode = 0;
            m_Card.GetDigitalMode(&currentMode);
            if (mode != currentMode) m_Card.SetDigitalMode(mode);
        } else if (m_Caps.Family == FAMILY_OUTPUT_CLOCK) {
            const DWORD output = GetDword(keys::OutputClock);
            DWORD currentOutput = 0;
            m_Card.GetOutputClock(&currentOutput);
            if (output != currentOutput) m_Card.SetOutputClock(output);
        }
    }

    void MiscSettings()
    {
        m_Card.SetLockedRate(GetDword(keys::LockedSampleRate));
        m_Card.SetSampleRateLock(Get(keys::SampleRateLocked) != 0 ? 1 : 0);
        m_Card.SetSyncWaveDevices(GetDword(keys::SyncWaveDevs));
        // Sizes the card does not take are not sent.
        m_Card.SetGsifBufferSize(GetDword(keys::GsifBufferSize));
        const DWORD spdif = GetDword(keys::SpdifProfessional);
        DWORD current = 0;
        m_Card.GetSpdifFormat(&current);
        if (spdif != current) m_Card.SetSpdifFormat(spdif);
    }

    TConsoleForm& m_Form;
    CDaveror& m_Card;
    CSession& m_Session;
    const CapabilitiesRecord& m_Caps;
    const SessionCounts m_Counts;
};

}  // namespace

int ApplySession(TConsoleForm& form, CDaveror& card, CSession& session)
{
    return CSessionApply(form, card, session).Apply();
}
