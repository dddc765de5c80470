#pragma once

#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace exchange {

// The first of the bytes from from to end that is one of Set, or end: sixteen bytes at a time
// where the processor can, since most texts written hold none of them.
template <char... Set> const char* firstOf(const char* from, const char* end)
{
    static constexpr auto InSet = [] {
        std::array<bool, 256> in{};
        ((in[static_cast<unsigned char>(Set)] = true), ...);
        return in;
    }();
#if defined(__SSE2__)
    for (; end - from >= 16; from += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        __m128i found = _mm_setzero_si128();
        ((found = _mm_or_si128(found, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(Set)))), ...);
        if (const int mask = _mm_movemask_epi8(found))
            return from + __builtin_ctz(unsigned(mask));
    }
#endif
    for (; from != end; ++from) {
        if (InSet[static_cast<unsigned char>(*from)])
            return from;
    }
    return end;
}

} // namespace exchange
