// The dither's shift register: its seeding and the noise it adds.
#include "dither_noise.h"

#include <limits>

namespace {

// Each step XORs a word with the word 103 places on, around the register.
constexpr DWORD TAP = 103;
constexpr DWORD TAP_BACK = DitherNoise::REGISTER_WORDS - TAP;

// The words on the register's diagonal, from bit 31 down, keep the words independent.
constexpr DWORD DIAGONAL_FIRST = 3;
constexpr DWORD DIAGONAL_STRIDE = 7;

constexpr std::int32_t GENERATOR_MODULUS = 2147483647;  // 2^31 - 1
constexpr std::int32_t GENERATOR_MULTIPLIER = 16807;
constexpr std::int32_t GENERATOR_QUOTIENT = GENERATOR_MODULUS / GENERATOR_MULTIPLIER;  // 127773
constexpr std::int32_t GENERATOR_REMAINDER = GENERATOR_MODULUS % GENERATOR_MULTIPLIER;  // 2836

}  // namespace

std::int32_t DitherNoise::Next(std::int32_t seed)
{
    if (seed <= GENERATOR_QUOTIENT) {
        // The product taken to 32 bits, as a signed value: the remainder keeps its sign.
        const auto product = static_cast<std::int32_t>(static_cast<std::uint32_t>(seed) * GENERATOR_MULTIPLIER);
        return product % GENERATOR_MODULUS;
    }
    const std::int32_t next =
        GENERATOR_MULTIPLIER * (seed % GENERATOR_QUOTIENT) - GENERATOR_REMAINDER * (seed / GENERATOR_QUOTIENT);
    return next > 0 ? next : next + GENERATOR_MODULUS;
}

void DitherNoise::Init(int width)
{
    m_Index = 0;
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    m_Seed = static_cast<std::int32_t>(static_cast<std::uint32_t>(counter.QuadPart));
    for (std::int32_t& word : m_Words) {
        m_Seed = Next(m_Seed);
        word = m_Seed;
    }
    for (std::int32_t& word : m_Words) {
        m_Seed = Next(m_Seed);
        if (m_Seed > 0x40000000) word = static_cast<std::int32_t>(static_cast<std::uint32_t>(word) | 0x80000000u);
    }
    for (DWORD k = 0; k < 32; ++k) {
        std::int32_t& word = m_Words[DIAGONAL_FIRST + DIAGONAL_STRIDE * k];
        word = static_cast<std::int32_t>((static_cast<std::uint32_t>(word) & (0xFFFFFFFFu >> k)) |
                                         (0x80000000u >> k));
    }
    for (std::int32_t& word : m_Words) word >>= width;
}

std::int32_t DitherNoise::Step()
{
    const DWORD other = m_Index >= TAP_BACK ? m_Index - TAP_BACK : m_Index + TAP;
    const std::int32_t word = m_Words[m_Index] ^= m_Words[other];
    m_Index = m_Index == REGISTER_WORDS - 1 ? 0 : m_Index + 1;
    return word;
}

void DitherNoise::Add(std::int32_t* samples, DWORD count)
{
    constexpr std::int64_t HIGHEST = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t LOWEST = std::numeric_limits<std::int32_t>::min();
    for (DWORD i = 0; i < count; ++i) {
        const std::int64_t a = Step();
        const std::int64_t b = Step();
        const std::int64_t sum = a + b + samples[i];
        samples[i] = static_cast<std::int32_t>(sum > HIGHEST ? HIGHEST : sum < LOWEST ? LOWEST : sum);
    }
}
