// The converter tables. Each converter is one loop made from a sample width
// and a channel count at compile time. Client samples are little-endian and
// unaligned, so they are read and written byte-wise, with memcpy or with
// unaligned vector loads and stores; shifts are unsigned, where a signed one
// would be undefined.
#include "sample_converters.h"

#include <cstring>

#include <emmintrin.h>

#include "dither_noise.h"

namespace {

std::uint32_t LoadCard(const BYTE* at)
{
    std::uint32_t sample;
    std::memcpy(&sample, at, sizeof sample);
    return sample;
}

void StoreCard(BYTE* at, std::uint32_t sample) { std::memcpy(at, &sample, sizeof sample); }

// Unsigned 8-bit PCM: 0x80 is silence.
struct Pcm8 {
    static constexpr DWORD SAMPLE_BYTES = 1;
    static std::uint32_t ToCard(const BYTE* at) { return (std::uint32_t{at[0]} ^ 0x80u) << 24; }
    static void FromCard(BYTE* at, std::uint32_t sample) { at[0] = static_cast<BYTE>((sample >> 24) ^ 0x80u); }
};

struct Pcm16 {
    static constexpr DWORD SAMPLE_BYTES = 2;
    static std::uint32_t ToCard(const BYTE* at)
    {
        std::uint16_t sample;
        std::memcpy(&sample, at, sizeof sample);
        return std::uint32_t{sample} << 16;
    }
    static void FromCard(BYTE* at, std::uint32_t sample)
    {
        const auto client = static_cast<std::uint16_t>(sample >> 16);
        std::memcpy(at, &client, sizeof client);
    }
};

struct Pcm24 {
    static constexpr DWORD SAMPLE_BYTES = 3;
    static std::uint32_t ToCard(const BYTE* at)
    {
        return std::uint32_t{at[2]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[0]} << 8;
    }
    static void FromCard(BYTE* at, std::uint32_t sample)
    {
        at[0] = static_cast<BYTE>(sample >> 8);
        at[1] = static_cast<BYTE>(sample >> 16);
        at[2] = static_cast<BYTE>(sample >> 24);
    }
};

struct Pcm32 {
    static constexpr DWORD SAMPLE_BYTES = 4;
    static std::uint32_t ToCard(const BYTE* at) { return LoadCard(at); }
    static void FromCard(BYTE* at, std::uint32_t sample) { StoreCard(at, sample); }
};

// Mono plays its sample on both pipes. The cursors are copied in and back:
// stores through a byte pointer could otherwise change them, and the loop
// would read them again each frame.
template <typename Pcm, DWORD Channels>
void Play(BYTE*& ring, BYTE*& data, DWORD frames, DitherNoise*)
{
    BYTE* out = ring;
    BYTE* in = data;
    for (DWORD f = 0; f < frames; ++f, out += RING_FRAME_BYTES, in += Pcm::SAMPLE_BYTES * Channels) {
        const std::uint32_t first = Pcm::ToCard(in);
        StoreCard(out, first);
        if constexpr (Channels == 2) {
            StoreCard(out + 4, Pcm::ToCard(in + Pcm::SAMPLE_BYTES));
        } else {
            StoreCard(out + 4, first);
        }
    }
    ring = out;
    data = in;
}

// Mono records the first pipe only.
template <typename Pcm, DWORD Channels>
void Record(BYTE*& ring, BYTE*& data, DWORD frames, DitherNoise*)
{
    BYTE* in = ring;
    BYTE* out = data;
    for (DWORD f = 0; f < frames; ++f, in += RING_FRAME_BYTES, out += Pcm::SAMPLE_BYTES * Channels) {
        Pcm::FromCard(out, LoadCard(in));
        if constexpr (Channels == 2) Pcm::FromCard(out + Pcm::SAMPLE_BYTES, LoadCard(in + 4));
    }
    ring = in;
    data = out;
}

// 24-bit samples go four to a vector register, with SSE2, which every
// x86-64 processor has. A group's loads and stores reach two bytes past its
// client samples: read, they are dropped; written, the next group's or
// frame's own store comes after. So the groups stop short of the block's
// last frame, and the last frames go one by one.
constexpr DWORD GROUP_FRAMES = 4;

__m128i LoadVector(const BYTE* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
void StoreVector(BYTE* at, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(at), v); }

// Four client samples (12 bytes, reading 14) as four card samples.
__m128i Pcm24ToCard4(const BYTE* at)
{
    // Each 64-bit half holds two samples, the second from its fourth byte on.
    const __m128i pairs = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)),
                                             _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at + 6)));
    const __m128i seconds = _mm_srli_epi64(pairs, 24);
    // Samples 0 2 1 3 in the low three bytes of their lanes, then in order, then shifted to the top.
    const __m128i lanes = _mm_castps_si128(
        _mm_shuffle_ps(_mm_castsi128_ps(pairs), _mm_castsi128_ps(seconds), _MM_SHUFFLE(2, 0, 2, 0)));
    return _mm_slli_epi32(_mm_shuffle_epi32(lanes, _MM_SHUFFLE(3, 1, 2, 0)), 8);
}

// Four card samples as four client samples: 12 bytes, and 2 more of no value.
void Pcm24FromCard4(BYTE* at, __m128i samples)
{
    // In each 64-bit half, the top three bytes of its first sample, then of its second.
    const __m128i firsts = _mm_and_si128(_mm_srli_epi64(samples, 8), _mm_set_epi32(0, 0xFFFFFF, 0, 0xFFFFFF));
    const __m128i seconds = _mm_slli_epi64(_mm_srli_epi64(samples, 40), 24);
    const __m128i pairs = _mm_or_si128(firsts, seconds);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(at), pairs);
    // The high half through memcpy, which still makes one store, unaligned
    // and seen by the address sanitizer as any other.
    const __m128d halves = _mm_castsi128_pd(pairs);
    const double high = _mm_cvtsd_f64(_mm_unpackhi_pd(halves, halves));
    std::memcpy(at + 6, &high, sizeof high);
}

template <DWORD Channels>
void Play24(BYTE*& ring, BYTE*& data, DWORD frames, DitherNoise* dither)
{
    BYTE* out = ring;
    BYTE* in = data;
    for (; frames > GROUP_FRAMES; frames -= GROUP_FRAMES) {
        if constexpr (Channels == 2) {
            StoreVector(out, Pcm24ToCard4(in));
            StoreVector(out + 16, Pcm24ToCard4(in + 12));
        } else {
            const __m128i samples = Pcm24ToCard4(in);
            StoreVector(out, _mm_unpacklo_epi32(samples, samples));
            StoreVector(out + 16, _mm_unpackhi_epi32(samples, samples));
        }
        out += GROUP_FRAMES * RING_FRAME_BYTES;
        in += GROUP_FRAMES * Pcm24::SAMPLE_BYTES * Channels;
    }
    ring = out;
    data = in;
    Play<Pcm24, Channels>(ring, data, frames, dither);
}

template <DWORD Channels>
void Record24(BYTE*& ring, BYTE*& data, DWORD frames, DitherNoise* dither)
{
    BYTE* in = ring;
    BYTE* out = data;
    for (; frames > GROUP_FRAMES; frames -= GROUP_FRAMES) {
        const __m128i first = LoadVector(in), second = LoadVector(in + 16);
        if constexpr (Channels == 2) {
            Pcm24FromCard4(out, first);
            Pcm24FromCard4(out + 12, second);
        } else {
            // The first pipe's samples of the four frames.
            Pcm24FromCard4(out, _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(first), _mm_castsi128_ps(second),
                                                                 _MM_SHUFFLE(2, 0, 2, 0))));
        }
        in += GROUP_FRAMES * RING_FRAME_BYTES;
        out += GROUP_FRAMES * Pcm24::SAMPLE_BYTES * Channels;
    }
    ring = in;
    data = out;
    Record<Pcm24, Channels>(ring, data, frames, dither);
}

// The noise goes onto both pipes' samples in the ring, mono or stereo, before they are cut.
template <typename Pcm, DWORD Channels>
void DitheredRecord(BYTE*& ring, BYTE*& data, DWORD frames, DitherNoise* dither)
{
    if (dither) dither->Add(reinterpret_cast<std::int32_t*>(ring), 2 * frames);
    Record<Pcm, Channels>(ring, data, frames, dither);
}

// 32-bit stereo is the ring's own layout.
void Copy(BYTE*& to, BYTE*& from, DWORD frames)
{
    std::memcpy(to, from, std::size_t{frames} * RING_FRAME_BYTES);
    to += RING_FRAME_BYTES * frames;
    from += RING_FRAME_BYTES * frames;
}

void PlayCopy(BYTE*& ring, BYTE*& data, DWORD frames, DitherNoise*) { Copy(ring, data, frames); }
void RecordCopy(BYTE*& ring, BYTE*& data, DWORD frames, DitherNoise*) { Copy(data, ring, frames); }

}  // namespace

const SampleConverter PlaybackConverters[2][4] = {
    {Play<Pcm8, 1>, Play<Pcm16, 1>, Play24<1>, Play<Pcm32, 1>},
    {Play<Pcm8, 2>, Play<Pcm16, 2>, Play24<2>, PlayCopy},
};

const SampleConverter AnalogRecordConverters[2][4] = {
    {DitheredRecord<Pcm8, 1>, DitheredRecord<Pcm16, 1>, Record24<1>, Record<Pcm32, 1>},
    {DitheredRecord<Pcm8, 2>, DitheredRecord<Pcm16, 2>, Record24<2>, RecordCopy},
};

const SampleConverter DigitalRecordConverters[2][4] = {
    {Record<Pcm8, 1>, Record<Pcm16, 1>, Record24<1>, Record<Pcm32, 1>},
    {Record<Pcm8, 2>, Record<Pcm16, 2>, Record24<2>, RecordCopy},
};
