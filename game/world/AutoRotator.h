#pragma once
// Spins its object at a constant rate, by default only while a game is running.
#include <glm/vec3.hpp>

#include "engine/core/GameObject.h"

namespace pelko {

enum class RotationSpace { World, Self };

class AutoRotator : public eng::Component {
public:
    // Degrees per second about x, y, z.
    glm::vec3 rotateSpeed{0.0f};
    RotationSpace rotationSpace = RotationSpace::Self;
    bool rotateOnlyWhenGameIsActive = true;

    void Update() override;
};

}  // namespace pelko
