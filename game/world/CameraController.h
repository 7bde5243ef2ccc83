#pragma once
// A camera that follows a target with smoothing while a game runs: per axis it moves toward
// target + offset, and per angle it turns toward the target.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/render/Camera.h"

namespace pelko {

class CameraController : public eng::Component {
public:
    eng::Handle<eng::Camera> mainCam;  // the own camera when not set
    eng::Handle<eng::GameObject> target;
    glm::vec3 offset{0.0f};
    float followLerpValue = 0.1f;
    float rotationLerpValue = 0.1f;
    bool canFollow = true;
    bool canMoveX = true, canMoveY = true, canMoveZ = true;
    bool canRotateX = false, canRotateY = false, canRotateZ = false;
    glm::vec3 ProjectedForwad{0.0f, 0.0f, 1.0f};
    glm::vec3 ProjectedRight{1.0f, 0.0f, 0.0f};

    void Awake() override;
    void LateUpdate() override;

    void Follow();
    void ResetCamera();
    void recalculateProjectedVectors();

    // The normalised linear blend of two rotations (the shorter way round).
    static glm::quat Nlerp(const glm::quat& from, const glm::quat& to, float t);
    // Whether a game is running in this scene (the quiz's or the level mode's).
    static bool GameActive();
};

}  // namespace pelko
