#pragma once
// How a 3D transform reads as a 2D body pose: its x, y and its turn about z.
#include <cmath>
#include <numbers>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>

#include "engine/core/Transform.h"

namespace eng::detail {

struct Pose2D {
    glm::vec2 pos{0.0f};
    float angle = 0.0f;  // radians
};

inline bool Finite(float v) {
    return std::isfinite(v);
}
inline bool Finite(const glm::vec2& v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}
inline bool Finite(const Pose2D& p) {
    return Finite(p.pos) && Finite(p.angle);
}

inline float WrapAngle(float radians) {
    return static_cast<float>(std::remainder(static_cast<double>(radians), 2.0 * std::numbers::pi));
}

// Read from where the rotation takes the up axis, so that a sprite mirrored by a half turn about y
// keeps its angle instead of reading as upside down.
inline float AngleOf(const glm::quat& q) {
    glm::vec3 up = q * glm::vec3(0.0f, 1.0f, 0.0f);
    return std::atan2(-up.x, up.y);
}

inline Pose2D PoseOf(const Transform& t) {
    return {glm::vec2(t.Position()), AngleOf(t.Rotation())};
}

// Turns the transform about world z so that its angle becomes `radians`; tilts about x and y stay.
inline void SetAngle(Transform& t, float radians) {
    glm::quat q = t.Rotation();
    float delta = WrapAngle(radians - AngleOf(q));
    if (delta == 0.0f) return;
    t.SetRotation(glm::angleAxis(delta, glm::vec3(0.0f, 0.0f, 1.0f)) * q);
}

}  // namespace eng::detail
