// A card of the device list and the sample rates its family runs at.
#include "wave_card.h"

#include <algorithm>
#include <iterator>

#include "daveror_trace.h"

namespace {

constexpr DWORD NINE_RATES[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000};
constexpr DWORD LOW_RATES[] = {8000, 11025, 16000, 22050};
constexpr DWORD HIGH_RATES[] = {32000, 44100, 48000, 88200, 96000};

template <std::size_t N>
bool Listed(const DWORD (&rates)[N], DWORD rate)
{
    return std::find(std::begin(rates), std::end(rates), rate) != std::end(rates);
}

}  // namespace

CWaveCard::CWaveCard(CDaveror& card) : m_Card(card), m_Caps(card.Caps())
{
    InitializeCriticalSection(&m_Lock);
    // A card whose capabilities cannot be read is still wrapped and kept; the failure is only
    // traced.
    if (!m_Card.ReadCapabilities()) DaverorTrace("CWaveCard::CWaveCard() not open %s daveror interface", m_Card.GetPath());
}

CWaveCard::~CWaveCard()
{
    DeleteCriticalSection(&m_Lock);
    m_Card.Close();
}

// Families 0x50 and 0x70 take all nine rates, and 0x80 only the five high ones. Family 0x60 takes
// the four low rates plus any rate from 25000 to 100000, so 30000 passes there and nowhere else.
// An unknown family refuses every rate, so CheckFormat refuses every format on its card.
bool CWaveCard::IsRateSupported(DWORD rate) const
{
    switch (m_Caps.Family) {
    case 0x50:
    case 0x70:
        return Listed(NINE_RATES, rate);
    case 0x60:
        return (rate >= 25000 && rate <= 100000) || Listed(LOW_RATES, rate);
    case 0x80:
        return Listed(HIGH_RATES, rate);
    default:
        return false;
    }
}
