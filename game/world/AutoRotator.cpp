/*
 * Composes a small per-frame turn, scaled by frame time, onto the object's rotation; when the flag
 * asks for it, frames without an active game are skipped.
 */
#include "game/world/AutoRotator.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Time.h"
#include "game/core/GameManager.h"

namespace pelko {

void AutoRotator::Update() {
    if (rotateOnlyWhenGameIsActive) {
        const GameManager* gm = GameManager::Instance();
        if (!gm || !gm->gameActive()) return;
    }
    const glm::quat step(glm::radians(rotateSpeed * eng::Time::DeltaTime()));
    eng::Transform& t = transform();
    if (rotationSpace == RotationSpace::Self) {
        // Multiplying on the right turns about the object's own axes, on the left about the
        // world's.
        t.SetLocalRotation(t.LocalRotation() * step);
    } else {
        t.SetRotation(step * t.Rotation());
    }
}

}  // namespace pelko
