// Sixteen bytes that are worked on at once. The compiler gives them the usual operators, lane by lane.
#pragma once

#include <cstdint>

#ifdef __SSSE3__
#include <tmmintrin.h>
#endif

using byte_lanes [[gnu::vector_size(16)]] = uint8_t;

/// The index that looks up a zero.
inline constexpr uint8_t no_lane = 0x80;

/// Lane n of the result is `table[indices[n]]`.
inline byte_lanes look_up(byte_lanes table, byte_lanes indices) {
#ifdef __SSSE3__
    return byte_lanes(_mm_shuffle_epi8(__m128i(table), __m128i(indices)));
#else
    byte_lanes result;
    for (int n = 0; n < 16; ++n)
        result[n] = indices[n] & no_lane ? 0 : table[indices[n] & 15];
    return result;
#endif
}

/// a[0], b[0], a[1], b[1] and so on, from the first eight lanes of each.
inline byte_lanes interleave_first(byte_lanes a, byte_lanes b) {
    return __builtin_shufflevector(a, b, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
}

inline byte_lanes interleave_last(byte_lanes a, byte_lanes b) {
    return __builtin_shufflevector(a, b, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
}

/// The same for pairs of lanes: a[0..1], b[0..1], a[2..3], b[2..3] and so on.
inline byte_lanes interleave_first_pairs(byte_lanes a, byte_lanes b) {
    return __builtin_shufflevector(a, b, 0, 1, 16, 17, 2, 3, 18, 19, 4, 5, 20, 21, 6, 7, 22, 23);
}

inline byte_lanes interleave_last_pairs(byte_lanes a, byte_lanes b) {
    return __builtin_shufflevector(a, b, 8, 9, 24, 25, 10, 11, 26, 27, 12, 13, 28, 29, 14, 15, 30, 31);
}

/// The even lanes of `a`, then those of `b`.
inline byte_lanes even_lanes(byte_lanes a, byte_lanes b) {
    return __builtin_shufflevector(a, b, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
}

inline byte_lanes odd_lanes(byte_lanes a, byte_lanes b) {
    return __builtin_shufflevector(a, b, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
}
