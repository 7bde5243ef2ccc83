#pragma once
// Angles, tolerant comparisons, line and polygon tests in the x-z plane, line of sight on the
// navigation mesh and terrain texture weights.
#include <span>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/GameObject.h"

namespace eng {
class Terrain;
}

namespace pelko {

class MathUtils {
public:
    // Into [-180, 180]; 180 and -180 stay. Huge or non-finite angles do not loop forever.
    static float ClampedAngle(float angle);
    // Unsigned angle in degrees, signed by the y of v1 x v2 (0 counts as positive).
    static float SignedAngle(glm::vec3 v1, glm::vec3 v2);
    static float CrossYComp(glm::vec3 a, glm::vec3 b);

    // Inclusive bounds, per component.
    static bool EpsEquals(glm::vec3 v1, glm::vec3 v2, float EPS);
    static bool EpsEquals(glm::vec4 c1, glm::vec4 c2, float EPS);
    static bool EpsEquals(float a, float b, float EPS);

    // Of the line through p1, p2 with the line through p3, p4 in the x-z plane; y is the mean of
    // p1.y and p2.y. Parallel lines divide by zero and give non-finite coordinates.
    static glm::vec3 GetLinesIntersection(glm::vec3 p1, glm::vec3 p2, glm::vec3 p3, glm::vec3 p4);
    static bool isOnLeft(glm::vec3 direction, glm::vec3 origin, glm::vec3 point);
    // Within 0.1 of the segment in the x-z plane. When B.x - A.x <= 0.1 (signed) the line counts
    // as parallel to z and only P.z is tested.
    static bool IsPointOnLine(glm::vec3 linePointA, glm::vec3 linePointB, glm::vec3 point);
    // Even-odd crossing test; points on top or right edges come out as outside.
    static bool PolyContainsPoint(std::span<const glm::vec2> polyPoints, glm::vec2 p);

    // A ray cast on the active navigation mesh from `from` to the target is not blocked.
    static bool ObjectIsSight(glm::vec3 from, glm::vec3 targetPos);
    // Of the points on the circle of `radius` around the target, every precAngle degrees, the one
    // closest to currPos that sees the target, brought no farther from the target than currPos;
    // the target's own position when none sees it or precAngle is not positive.
    static glm::vec3 GetClosestSightPos(glm::vec3 currPos, glm::vec3 targetPos, float radius,
                                        int precAngle);
    // The same, aimed at a scene object's world position.
    static bool ObjectIsSight(glm::vec3 from, const eng::GameObject& obj) {
        return ObjectIsSight(from, obj.transform().Position());
    }
    static glm::vec3 GetClosestSightPos(glm::vec3 currPos, const eng::GameObject& targetObj,
                                        float radius, int precAngle) {
        return GetClosestSightPos(currPos, targetObj.transform().Position(), radius, precAngle);
    }

    // One weight per layer at the alpha-map cell under worldPos; positions off the terrain read
    // its nearest edge cell.
    static std::vector<float> GetTextureMix(const eng::Terrain& tData, glm::vec3 tPos,
                                            glm::vec3 worldPos);
    // Index of the largest weight; the first wins a tie, 0 when none is above 0.
    static int GetMainTexture(const eng::Terrain& tData, glm::vec3 tPos, glm::vec3 worldPos);

    // How many frames between navigation updates: a quarter of the target frame rate.
    static int NavmeshUpdateRate();
};

}  // namespace pelko
