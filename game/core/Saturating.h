#pragma once
// Sums of designer-set values (scores, coins, counters) stop at the ends of their range instead
// of wrapping: a huge configured reward must never turn a score negative.
#include <cstdint>
#include <limits>

namespace pelko {

inline std::int32_t SaturatingAdd(std::int32_t a, std::int64_t b) {
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    // b is clamped first so that the 64-bit sum itself cannot overflow.
    if (b > hi - lo) b = hi - lo;
    if (b < lo - hi) b = lo - hi;
    const std::int64_t sum = static_cast<std::int64_t>(a) + b;
    return static_cast<std::int32_t>(sum < lo ? lo : (sum > hi ? hi : sum));
}

inline std::int64_t SaturatingAdd64(std::int64_t a, std::int64_t b) {
    std::int64_t out = 0;
    if (!__builtin_add_overflow(a, b, &out)) return out;
    return b > 0 ? std::numeric_limits<std::int64_t>::max()
                 : std::numeric_limits<std::int64_t>::min();
}

}  // namespace pelko
