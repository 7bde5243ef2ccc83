/*
 * Moves a camera part of the way toward target plus offset on each call of Follow, then blends
 * this object's rotation toward facing the target. Awake measures the offset from the starting
 * positions, so both camera and target must be set by then for that to happen. The rotation passes
 * through Euler angles so that single axes can be held at their present value. The projected
 * vectors change only when recalculateProjectedVectors runs, as ResetCamera does after its Follow
 * step.
 */
#include "game/world/CameraController.h"

#include <algorithm>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/euler_angles.hpp>
#include <glm/gtx/quaternion.hpp>

#include "game/core/GameManager.h"
#include "game/world/GameManagerInfinitum.h"

namespace pelko {
namespace {

// Euler angles in degrees, z then x then y, as the transform composes them.
glm::vec3 ToEuler(const glm::quat& q) {
    float x, y, z;
    glm::extractEulerAngleYXZ(glm::toMat4(q), y, x, z);
    return glm::degrees(glm::vec3(x, y, z));
}

// Inverse of ToEuler: the rightmost factor, z, applies first, so the order must match the YXZ
// extraction.
glm::quat FromEuler(const glm::vec3& d) {
    glm::vec3 r = glm::radians(d);
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

glm::vec3 OnPlane(const glm::vec3& v, const glm::vec3& normal) {
    return v - normal * glm::dot(v, normal);
}

}  // namespace

glm::quat CameraController::Nlerp(const glm::quat& from, const glm::quat& to, float t) {
    // q and -q are the same rotation; flipping on a negative dot product blends along the shorter
    // arc.
    glm::quat b = glm::dot(from, to) < 0.0f ? -to : to;
    glm::quat r = from * (1.0f - t) + b * t;
    float len = glm::length(r);
    return len > 1e-8f ? r / len : from;
}

bool CameraController::GameActive() {
    // When a GameManagerInfinitum exists its flag alone decides, and GameManager is not asked.
    if (GameManagerInfinitum* m = GameManagerInfinitum::Instance()) return m->gameActive;
    if (GameManager* gm = GameManager::Instance()) return gm->gameActive();
    return false;
}

void CameraController::Awake() {
    if (!mainCam) mainCam = GetComponent<eng::Camera>();
    if (mainCam && target)
        offset = mainCam->transform().Position() - target->transform().Position();
}

void CameraController::LateUpdate() {
    if (canFollow && GameActive()) Follow();
}

void CameraController::Follow() {
    if (!mainCam || !target) return;
    eng::Transform& cam = mainCam->transform();
    const glm::vec3 present = cam.Position();
    const glm::vec3 aim = target->transform().Position() + offset;
    const glm::vec3 wanted{canMoveX ? aim.x : present.x, canMoveY ? aim.y : present.y,
                           canMoveZ ? aim.z : present.z};
    // At 0.1 a distance of 10 units shrinks to 9, then to 8.1, on successive calls.
    const float f = std::clamp(followLerpValue, 0.0f, 1.0f);
    const glm::vec3 moved = present + (wanted - present) * f;
    cam.SetPosition(moved);

    const glm::vec3 toTarget = target->transform().Position() - moved;
    // A vector this short has no usable direction to normalise, so the rotation is left alone.
    if (glm::length(toTarget) < 1e-6f) return;
    const glm::vec3 look = ToEuler(glm::quatLookAtLH(glm::normalize(toTarget), {0, 1, 0}));
    const glm::quat own = transform().Rotation();
    const glm::vec3 mine = ToEuler(own);
    const glm::vec3 angles{canRotateX ? look.x : mine.x, canRotateY ? look.y : mine.y,
                           canRotateZ ? look.z : mine.z};
    const float r = std::clamp(rotationLerpValue, 0.0f, 1.0f);
    // Nothing to turn: keep the rotation exactly as it is (no drift from the round trip).
    if (!canRotateX && !canRotateY && !canRotateZ) return;
    transform().SetRotation(Nlerp(own, FromEuler(angles), r));
}

// Skips the canFollow and GameActive tests of LateUpdate, but is still one smoothed step, not a
// jump to the target.
void CameraController::ResetCamera() {
    Follow();
    recalculateProjectedVectors();
}

void CameraController::recalculateProjectedVectors() {
    if (!mainCam) return;
    const glm::vec3 up{0, 1, 0};
    // The result is not normalised: a camera pitched by 60 degrees gives a vector of length 0.5.
    ProjectedForwad = OnPlane(mainCam->transform().Forward(), up);
    ProjectedRight = OnPlane(mainCam->transform().Right(), up);
}

}  // namespace pelko
