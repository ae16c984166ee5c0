/*
 * Produces a session file's text by reading the card's settings section by section into a growing
 * CR LF text, then puts that text in place of the file. CSessionWriter asks the card for each
 * value just before writing its line, in the same order the reader applies them. Because
 * CSession::GetInt searches forward from its previous hit, that shared order lets a load pass
 * through the lines once. ReplaceSessionFile first writes the text to a new file in the same
 * folder and only then renames it over the target.
 */
#include "session/session_writer.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <vcl.h>

#include "session/session_keys.h"
#include "strips/card_features.h"
#include "strips/master_panel.h"
#include "window/console_form.h"

namespace keys = session_keys;

namespace {

// Bounds how many serial numbers CreateTempBeside tries while names are already taken.
constexpr int TempNameAttempts = 100;

// The file's text as it grows; every line end is CR LF, as the Windows
// program's text-mode stream writes it.
class CSessionText {
public:
    void Put(std::string_view text)
    {
        // Any LF gets a CR before it, so "a\nb" becomes "a\r\nb"; text that already holds CR LF
        // would come out as CR CR LF.
        for (const char c : text) {
            if (c == '\n') m_Data += '\r';
            m_Data += c;
        }
    }
    void Value(const std::string& key, LONG value) { Put(Format("%s=%d\n", key, value)); }
    // The DWORD is cast to LONG, so 0xFFFFFFFF is written as -1; the reader parses signed decimal
    // within int32 and casts back to DWORD, which restores the same bit pattern.
    void Value(const std::string& key, DWORD value) { Value(key, static_cast<LONG>(value)); }
    const std::string& Data() const { return m_Data; }

private:
    std::string m_Data;
};

// Whole dB from 1/256 dB, the sign kept: -0.5 dB is -1.
LONG WholeDb(LONG gain) { return gain >> 8; }

// Each Text call appends every section to m_Text again, so a second call on one writer returns the
// sections twice.
class CSessionWriter {
public:
    CSessionWriter(TConsoleForm& form, CDaveror& card)
        : m_Form(form), m_Card(card), m_Caps(*form.Caps), m_Counts(*form.Caps)
    {
    }

    std::string Text()
    {
        // The reader checks the card type first and reads the output bus next, and each later key
        // is looked up after the previous hit, so the order of these sections follows the
        // reader's.
        Header();
        InputBusses();
        Monitors();
        Playback();
        OutputBusses();
        Clocks();
        MiscSettings();
        WaveConfig();
        SpeakerDelays();
        // Lines starting with ';' are skipped by the reader, as is every section heading below.
        m_Text.Put("\n;\n; End of file\n;\n");
        return m_Text.Data();
    }

private:
    void Header()
    {
        m_Text.Put(";\n; Korvane3 session file\n");
        m_Text.Put(Format("; Card name - %s\n;\n", m_Card.GetCardName()));
        // Written as hexadecimal after "0x", a form ParseSessionInt accepts; the reader compares
        // its low 16 bits with the family.
        m_Text.Put(Format("%s=0x%x\n", keys::CardType, m_Caps.Family));
        // The reader subtracts 1 again: bus 2 is written as 3, and bus -1 as 0.
        m_Text.Value(keys::CurrentOutputBus, static_cast<LONG>(m_Form.DisplayedBus + 1));
    }

    void InputBusses()
    {
        m_Text.Put("\n;\n; Input busses\n;\n");
        for (int i = 0; i < m_Counts.Inputs; ++i) {
            const auto input = static_cast<WORD>(i);
            // Keys exist only for inputs with the flag, and the reader checks the same flags, so
            // both sides expect the same lines.
            if (m_Caps.InputFlags[i] & INPUT_FLAG_TRIM) {
                LONG trim = 0;
                m_Card.GetInputTrim(input, &trim);
                m_Text.Value(keys::InputBus(i, "gain"), trim);
            }
            if (m_Caps.InputFlags[i] & INPUT_FLAG_NOMINAL) {
                DWORD nominal = 0;
                m_Card.GetInputNominal(input, &nominal);
                m_Text.Value(keys::InputBus(i, "nominal"), nominal);
            }
        }
    }

    void Monitors()
    {
        m_Text.Put("\n;\n; Monitors\n;\n");
        Routes(keys::MonitorRoutes, m_Counts.Inputs);
        // Only the pairs the window has a strip for keep gang states.
        for (int j = 0; j < m_Counts.Inputs; j += 2)
            if (m_Form.HasInputStrip(j)) RouteGangs(keys::MonitorRoutes, j, m_Form.InStrips[j]);
    }

    void Playback()
    {
        m_Text.Put("\n;\n; Playback channels\n;\n");
        // Cards with virtual outputs write a full pipe-to-pair route matrix instead of the
        // per-pipe gain and mute below.
        if (m_Caps.VirtualOutputs != 0) {
            VirtualPlayback();
            return;
        }
        for (int p = 0; p < m_Counts.Pipes; ++p) {
            const auto pipe = static_cast<WORD>(p);
            LONG gain = 0;
            DWORD mute = 0;
            // Without virtual outputs pipe p is read on bus p, the pairing Playback in the reader
            // sets back.
            m_Card.GetPipeGain(pipe, pipe, &gain);
            m_Text.Value(keys::Playback(p, "gain"), WholeDb(gain));
            m_Card.GetPipeMute(pipe, pipe, &mute);
            m_Text.Value(keys::Playback(p, "mute"), mute);
            m_Text.Put("\n");
        }
        // The first strip's states, at the pipe pair's index.
        BYTE gangs[SESSION_GANG_BYTES] = {};
        // Byte p / 2 holds pipe pair p's state; bytes GetGangs leaves alone are written as 0 from
        // the initializer.
        m_Form.OutStrips[0].GetGangs(gangs, m_Counts.OutputPairs);
        for (int p = 0; p < m_Counts.Pipes; p += 2)
            m_Text.Value(keys::PlaybackGang(p), static_cast<LONG>(gangs[p / 2]));
    }

    void VirtualPlayback()
    {
        Routes(keys::PlaybackRoutes, m_Counts.Pipes);
        for (int p = 0; p < m_Form.PlaybackStrips(); p += 2) RouteGangs(keys::PlaybackRoutes, p, m_Form.OutStrips[p]);
    }

    // The gain, mute and pan of every channel on every output pair, a blank
    // line after each channel and after each pair.
    void Routes(const keys::RouteSection& section, int channels)
    {
        // b steps by 2, so with 6 busses the pairs are 0, 2 and 4, keyed "01/02", "03/04" and
        // "05/06"; an odd count of 5 still yields "05/06" for b = 4.
        for (int b = 0; b < m_Counts.OutputBusses; b += 2) {
            for (int c = 0; c < channels; ++c) {
                const auto channel = static_cast<WORD>(c), bus = static_cast<WORD>(b);
                LONG gain = 0;
                DWORD mute = 0, pan = 0;
                (m_Card.*section.GetGain)(channel, bus, &gain);
                m_Text.Value(keys::Route(section.Kind, c, b, "gain"), WholeDb(gain));
                (m_Card.*section.GetMute)(channel, bus, &mute);
                m_Text.Value(keys::Route(section.Kind, c, b, "mute"), mute);
                (m_Card.*section.GetPan)(channel, bus, &pan);
                m_Text.Value(keys::Route(section.Kind, c, b, "pan"), pan);
                m_Text.Put("\n");
            }
            m_Text.Put("\n");
        }
    }

    // The gang states of the strip of the channel pair from `channel`, one
    // an output pair.
    void RouteGangs(const keys::RouteSection& section, int channel, CStrip& strip)
    {
        BYTE gangs[SESSION_GANG_BYTES] = {};
        // Byte b / 2 holds the gang state of output pair b.
        strip.GetGangs(gangs, m_Counts.OutputPairs);
        for (int b = 0; b < m_Counts.OutputBusses; b += 2)
            m_Text.Value(keys::PairRouteGang(section.Kind, channel, b), static_cast<LONG>(gangs[b / 2]));
        m_Text.Put("\n");
    }

    void OutputBusses()
    {
        m_Text.Put("\n;\n; Output busses\n;\n");
        for (int b = 0; b < m_Counts.OutputBusses; ++b) {
            const auto bus = static_cast<WORD>(b);
            LONG gain = 0;
            DWORD mute = 0;
            m_Card.GetBusOutGain(bus, &gain);
            m_Text.Value(keys::OutputBus(b, "gain"), WholeDb(gain));
            m_Card.GetBusOutMute(bus, &mute);
            m_Text.Value(keys::OutputBus(b, "mute"), mute);
            if (m_Caps.OutputBusFlags[b] & BUS_FLAG_NOMINAL) {
                DWORD nominal = 0;
                m_Card.GetBusOutNominal(bus, &nominal);
                m_Text.Value(keys::OutputBus(b, "nominal"), nominal);
            }
            m_Text.Put("\n");
        }
        BYTE gangs[SESSION_GANG_BYTES] = {};
        // The master panel holds the output bus gangs, one byte per output pair.
        m_Form.MasterPanel()->GetGangStates(gangs, m_Counts.OutputPairs);
        for (int b = 0; b < m_Counts.OutputBusses; b += 2)
            m_Text.Value(keys::OutputBusGang(b), static_cast<LONG>(gangs[b / 2]));
    }

    void Clocks()
    {
        m_Text.Put("\n;\n; Clocks\n;\n");
        DWORD clock = 0;
        m_Card.GetInputClock(&clock);
        m_Text.Value(keys::InputClock, clock);
        // At most one of these two keys is written, under the same conditions the reader tests
        // before looking for it.
        if (HasDigitalModeSwitch(m_Caps)) {
            DWORD mode = 0;
            m_Card.GetDigitalMode(&mode);
            m_Text.Value(keys::DigitalMode, mode);
        } else if (m_Caps.Family == FAMILY_OUTPUT_CLOCK) {
            DWORD output = 0;
            m_Card.GetOutputClock(&output);
            m_Text.Value(keys::OutputClock, output);
        }
    }

    void MiscSettings()
    {
        m_Text.Put("\n;\n; Misc settings\n;\n");
        DWORD rate = 0, locked = 0, sync = 0, gsif = 0, spdif = 0;
        m_Card.GetLockedRate(&rate);
        m_Text.Value(keys::LockedSampleRate, rate);
        m_Card.GetSampleRateLock(&locked);
        // The masked flag bit itself is written rather than 1; the reader sends 1 for any non-zero
        // value.
        m_Text.Value(keys::SampleRateLocked, locked & DRIVER_FLAG_RATE_LOCK);
        m_Card.GetSyncWaveDevices(&sync);
        m_Text.Value(keys::SyncWaveDevs, static_cast<DWORD>((sync & DRIVER_FLAG_SYNC_WAVE) != 0 ? 1 : 0));
        // A failed read leaves its output as it was: 0.
        m_Card.GetGsifBufferSize(&gsif);
        m_Text.Value(keys::GsifBufferSize, gsif);
        m_Card.GetSpdifFormat(&spdif);
        m_Text.Value(keys::SpdifProfessional, spdif);
    }

    void WaveConfig()
    {
        m_Text.Put("\n;\n; Wave device config\n;\n");
        // A failed read leaves the record zeroed; counts past the record's
        // entries are written as its capacity.
        WaveConfigRecord config{};
        m_Card.GetWaveConfig(&config);
        WaveEntries(keys::WaveOutCount, "output", config.OutputCount, config.Outputs);
        WaveEntries(keys::WaveInCount, "input", config.InputCount, config.Inputs);
    }

    void WaveEntries(const char* countKey, const char* direction, WORD count, const WaveConfigEntry* entries)
    {
        // The reader throws on a count above WAVE_CONFIG_ENTRIES, so the clamp keeps a saved file
        // loadable.
        const int n = std::min<int>(count, WAVE_CONFIG_ENTRIES);
        m_Text.Value(countKey, static_cast<LONG>(n));
        for (int k = 0; k < n; ++k) {
            m_Text.Value(keys::WaveEntry(direction, k, "mode"), static_cast<LONG>(entries[k].Mode));
            m_Text.Value(keys::WaveEntry(direction, k, "width"), static_cast<LONG>(entries[k].Width));
        }
    }

    void SpeakerDelays()
    {
        m_Text.Put("\n;\n; Wave device config\n;\n");
        // Speaker keys are 0-based, "Speaker delay 00" to "Speaker delay 07".
        for (int s = 0; s < SESSION_SPEAKERS; ++s) {
            DWORD delay = 0;
            m_Card.GetSpeakerDelay(static_cast<DWORD>(s), &delay);
            m_Text.Value(keys::SpeakerDelay(s), delay);
        }
    }

    TConsoleForm& m_Form;
    CDaveror& m_Card;
    const CapabilitiesRecord& m_Caps;
    const SessionCounts m_Counts;
    CSessionText m_Text;
};

// Deleter for unique_ptr, so every early return closes the temporary file.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// A file of its own beside `path`, created as a plain fopen creates one.
std::string CreateTempBeside(const std::string& path, std::unique_ptr<std::FILE, FileCloser>& file)
{
    // The serial is shared by all calls and combined with the process id, so repeated saves and
    // other running copies of the program try different names.
    static unsigned serial = 0;
    const std::size_t slash = path.find_last_of('/');
    // A path with no '/' gives an empty folder, and the temporary name is then relative to the
    // current directory.
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    for (int attempt = 0; attempt < TempNameAttempts; ++attempt) {
        const std::string temp = Format("%s.korvane3-%u-%u.tmp", folder, GetCurrentProcessId(), ++serial);
        // "x" fails when the name already exists instead of opening that file; binary mode keeps
        // the text's CR LF as it is.
        file.reset(std::fopen(temp.c_str(), "wbx"));
        if (file) return temp;
        // A failure other than the name being taken stops the search, and the empty return tells
        // the caller.
        if (errno != EEXIST) break;
    }
    return {};
}

}  // namespace

std::string SessionText(TConsoleForm& form, CDaveror& card) { return CSessionWriter(form, card).Text(); }

bool ReplaceSessionFile(const std::string& path, const std::string& text)
{
    std::unique_ptr<std::FILE, FileCloser> file;
    const std::string temp = CreateTempBeside(path, file);
    if (temp.empty()) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
    // release hands the FILE to fclose here, so the deleter does not close it a second time, and
    // fclose's result shows whether the buffered bytes reached the file.
    const bool closed = std::fclose(file.release()) == 0;
    std::error_code error;
    // std::filesystem::rename replaces an existing file at path, so the old session survives until
    // this succeeds.
    if (written && closed) std::filesystem::rename(temp, path, error);
    if (!written || !closed || error) {
        // Any failure removes the temporary file and leaves the original untouched.
        std::filesystem::remove(temp, error);
        return false;
    }
    return true;
}
