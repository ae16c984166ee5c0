/*
 * Keeps one byte per output-bus pair, all starting ganged and indexed by bus / 2. Store and Show
 * carry a gang button's state in and out, and the copies move at most as many bytes as exist.
 */
#include "mixer/gang_states.h"

#include <algorithm>

#include "mixer/gang.h"

// Rounds up with a minimum of one: 5 busses give 3 bytes, and 0 give 1.
CGangStates::CGangStates(WORD outputBusses)
    : m_Bytes(std::max<std::size_t>((outputBusses + 1u) / 2u, 1u), BYTE{1})
{
}

void CGangStates::Store(WORD bus, const TGang& gang)
{
    // Bus 5 falls in pair 2. A bus past the last pair is ignored.
    const std::size_t pair = bus / 2u;
    if (pair < m_Bytes.size()) m_Bytes[pair] = gang.Down() ? 1 : 0;
}

void CGangStates::Show(WORD bus, TGang& gang) const
{
    const std::size_t pair = bus / 2u;
    if (pair < m_Bytes.size()) gang.SetDown(m_Bytes[pair] != 0);
}

// n is clamped to 0 .. size: -3 gives 0, and 10 with 4 bytes gives 4.
std::size_t CGangStates::Count(int n) const { return std::min(static_cast<std::size_t>(std::max(n, 0)), m_Bytes.size()); }

void CGangStates::CopyTo(BYTE* dst, int n) const { std::copy_n(m_Bytes.begin(), Count(n), dst); }

void CGangStates::CopyFrom(const BYTE* src, int n) { std::copy_n(src, Count(n), m_Bytes.begin()); }
