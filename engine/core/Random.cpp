/*
 * Turns the output of one seeded generator into integers, floats and points. The float Range
 * scales Value, and the circle and sphere draw their coordinates from that Range, so each call
 * advances the same sequence and shifts later results.
 */
#include "engine/core/Random.h"

#include <glm/geometric.hpp>

namespace eng {

Random& Random::Global() {
    static Random instance;
    return instance;
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // 64-bit span: max - min can exceed INT_MAX.
    auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // Both ends of this distribution are included: Range(2, 5) has span 3, so offsets 0 to 2 give
    // 2, 3 or 4.
    std::uniform_int_distribution<std::uint64_t> d(0, span - 1);
    return static_cast<int>(minInclusive + static_cast<std::int64_t>(d(gen_)));
}

float Random::Range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    float t = Value();
    float v = minInclusive + (maxInclusive - minInclusive) * t;
    // Rounding in the sum can land just above the maximum.
    return v > maxInclusive ? maxInclusive : v;
}

float Random::Value() {
    // 24 bits give every float in [0, 1] on a uniform grid, 1 included.
    constexpr std::uint64_t kSteps = 1u << 24;
    std::uniform_int_distribution<std::uint64_t> d(0, kSteps);
    return static_cast<float>(d(gen_)) / static_cast<float>(kSteps);
}

glm::vec2 Random::InsideUnitCircle() {
    // Points of the square outside the circle are drawn again, which keeps the spread even over
    // the area; about 79% pass.
    for (;;) {
        glm::vec2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

glm::vec3 Random::InsideUnitSphere() {
    for (;;) {
        glm::vec3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

}  // namespace eng
