#pragma once
// Easing curves: map the linear progress t of a tween (0 at its start, 1 at its end) to the
// progress actually applied. Back and elastic curves leave [0, 1] on purpose (overshoot).
namespace eng {

enum class Ease {
    Linear,
    InBack,
    OutBack,
    InQuad,
    OutQuad,
    InOutQuad,
    InSine,
    OutSine,
    InOutSine,
    OutCubic,
    InOutCubic,
    OutElastic,
    OutBounce,
};

// The ease of a tween that sets none, as in the common tweening libraries.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// `t` outside [0, 1] is clamped; every curve gives exactly 0 at 0 and 1 at 1.
float EaseValue(Ease ease, float t);

}  // namespace eng
