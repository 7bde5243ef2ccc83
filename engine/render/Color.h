#pragma once
// Colours are straight (not premultiplied) RGBA in 0..1, the same glm::vec4 the game's content
// uses, so a colour read from configuration can be handed to any renderer as it is.
#include <algorithm>
#include <cstdint>

#include <glm/vec4.hpp>

namespace eng {

using Color = glm::vec4;

namespace colors {
inline constexpr Color White{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Clear{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Color Red{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Green{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color Blue{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Yellow{1.0f, 0.92f, 0.016f, 1.0f};
inline constexpr Color Gray{0.5f, 0.5f, 0.5f, 1.0f};
}  // namespace colors

// 0xRRGGBB or 0xRRGGBBAA (when `withAlpha`).
constexpr Color Hex(std::uint32_t v, bool withAlpha = false) {
    if (!withAlpha) v = (v << 8) | 0xFFu;
    return Color{static_cast<float>((v >> 24) & 0xFFu) / 255.0f,
                 static_cast<float>((v >> 16) & 0xFFu) / 255.0f,
                 static_cast<float>((v >> 8) & 0xFFu) / 255.0f,
                 static_cast<float>(v & 0xFFu) / 255.0f};
}

constexpr Color Rgba8(int r, int g, int b, int a = 255) {
    return Color{static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
                 static_cast<float>(b) / 255.0f, static_cast<float>(a) / 255.0f};
}

constexpr Color WithAlpha(Color c, float a) {
    c.a = a;
    return c;
}

// A channel in 0..1 to a byte, rounded; out-of-range values are clamped.
constexpr std::uint8_t ToByte(float v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

}  // namespace eng
