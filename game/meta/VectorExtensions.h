#pragma once
// Rotations of vectors by angles in degrees. Every result is a new vector.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace pelko {

class VectorExtensions {
public:
    static constexpr float kDegToRad = 0.017453292f;

    // Counter-clockwise in the plane.
    static glm::vec2 Rotate(glm::vec2 vectorToRotate, float angle);

    static glm::vec3 RotateAroundX(glm::vec3 vectorToRotate, float angle);
    static glm::vec3 RotateAroundY(glm::vec3 vectorToRotate, float angle);
    static glm::vec3 RotateAroundZ(glm::vec3 vectorToRotate, float angle);
    // Around x, then y, then z.
    static glm::vec3 Rotate(glm::vec3 vectorToRotate, glm::vec3 angles);
    static glm::vec3 Rotate(glm::vec3 vectorToRotate, float angleX, float angleY, float angleZ);

    // Turned around y by an angle drawn uniformly from [-angle, angle] by the game's random source.
    static glm::vec3 RandomizeLookDirection(glm::vec3 fixedDirection, float angle);

    // Screen-plane input (x right, y up) as a world direction on the ground, using the main
    // camera's forward and right flattened onto the horizontal plane (not normalised).
    static glm::vec3 ChangeXYInputToXZ(glm::vec3 inputDirection);
    static glm::vec3 ChangeXYInputToXZ(glm::vec3 inputDirection, glm::vec3 forward,
                                       glm::vec3 right);
};

}  // namespace pelko
