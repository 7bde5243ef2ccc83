#pragma once
// The one seedable random source of the game.
#include <cstdint>
#include <random>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace eng {

class Random {
public:
    explicit Random(std::uint64_t seed = 0x5eed) : gen_(seed) {}

    void Seed(std::uint64_t seed) { gen_.seed(seed); }

    // [minInclusive, maxExclusive); an empty range returns minInclusive.
    int Range(int minInclusive, int maxExclusive);
    // [min, max], both ends included.
    float Range(float minInclusive, float maxInclusive);
    float Value();  // [0, 1]
    glm::vec2 InsideUnitCircle();
    glm::vec3 InsideUnitSphere();

    // The game's shared source.
    static Random& Global();

private:
    std::mt19937_64 gen_;
};

}  // namespace eng
