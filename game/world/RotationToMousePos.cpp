/*
 * Points the object's up axis at the pointer, using only the world x and y difference.
 */
#include "game/world/RotationToMousePos.h"

#include <glm/geometric.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/render/Camera.h"
#include "engine/render/Input.h"

namespace pelko {

void RotationToMousePos::FaceMouse() {
    eng::Camera* cam = eng::Camera::main();
    if (!cam) return;
    const glm::vec2 screen = eng::Input::pointerPosition();
    const glm::vec3 world = cam->ScreenToWorldPoint({screen, 0.0f});
    const glm::vec3 pos = transform().Position();
    const glm::vec3 dir{world.x - pos.x, world.y - pos.y, 0.0f};
    // A pointer right on the object gives no direction; normalizing a zero vector would yield NaN.
    if (glm::length(dir) < 1e-6f) return;
    transform().SetRotation(glm::rotation(glm::vec3(0, 1, 0), glm::normalize(dir)));
}

}  // namespace pelko
