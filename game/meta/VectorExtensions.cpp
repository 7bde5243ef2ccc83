/*
 * Turns vectors by angles in degrees and maps two-axis input onto the ground plane. The rotations
 * take their cosine and sine from Trig, and the three-axis Rotate chains the single-axis turns. No
 * state is kept between calls.
 */
#include "game/meta/VectorExtensions.h"

#include <cmath>

#include "engine/core/Random.h"
#include "engine/nav/CameraBasis.h"

namespace pelko {
namespace {

struct CosSin {
    float c;
    float s;
};

CosSin Trig(float angle) {
    float rad = angle * VectorExtensions::kDegToRad;
    return {std::cos(rad), std::sin(rad)};
}

// Projection onto the plane whose normal is world up.
glm::vec3 Flatten(glm::vec3 v) {
    return {v.x, 0.0f, v.z};
}

}  // namespace

glm::vec2 VectorExtensions::Rotate(glm::vec2 v, float angle) {
    auto [c, s] = Trig(angle);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}

glm::vec3 VectorExtensions::RotateAroundX(glm::vec3 v, float angle) {
    auto [c, s] = Trig(angle);
    return {v.x, c * v.y - s * v.z, s * v.y + c * v.z};
}

// A positive angle turns +x towards +z: (1, 0, 0) by 90 gives about (0, 0, 1). That is the
// opposite sense to a right-handed turn about +y, so keep the signs when mixing this with library
// rotations.
glm::vec3 VectorExtensions::RotateAroundY(glm::vec3 v, float angle) {
    auto [c, s] = Trig(angle);
    return {c * v.x - s * v.z, v.y, s * v.x + c * v.z};
}

glm::vec3 VectorExtensions::RotateAroundZ(glm::vec3 v, float angle) {
    auto [c, s] = Trig(angle);
    return {c * v.x - s * v.y, s * v.x + c * v.y, v.z};
}

glm::vec3 VectorExtensions::Rotate(glm::vec3 v, glm::vec3 angles) {
    return Rotate(v, angles.x, angles.y, angles.z);
}

// The order changes the result: (0, 1, 0) with angles (90, 90, 0) goes to (0, 0, 1) and then to
// (-1, 0, 0), while y before x would end at (0, 0, 1).
glm::vec3 VectorExtensions::Rotate(glm::vec3 v, float angleX, float angleY, float angleZ) {
    return RotateAroundZ(RotateAroundY(RotateAroundX(v, angleX), angleY), angleZ);
}

glm::vec3 VectorExtensions::RandomizeLookDirection(glm::vec3 fixedDirection, float angle) {
    return RotateAroundY(fixedDirection, eng::Random::Global().Range(-angle, angle));
}

glm::vec3 VectorExtensions::ChangeXYInputToXZ(glm::vec3 inputDirection) {
    eng::CameraBasis basis = eng::MainCameraBasis();
    return ChangeXYInputToXZ(inputDirection, basis.forward, basis.right);
}

glm::vec3 VectorExtensions::ChangeXYInputToXZ(glm::vec3 inputDirection, glm::vec3 forward,
                                              glm::vec3 right) {
    return Flatten(right) * inputDirection.x + Flatten(forward) * inputDirection.y;
}

}  // namespace pelko
