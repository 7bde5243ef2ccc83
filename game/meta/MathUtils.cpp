/*
 * Collects stateless helpers for angles, lines and polygons, most of them working on the
 * horizontal XZ plane, together with queries on the navigation mesh and the terrain's texture
 * weights. GetClosestSightPos relies on ObjectIsSight to filter its candidates, and GetMainTexture
 * picks the strongest layer from GetTextureMix.
 */
#include "game/meta/MathUtils.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

#include "engine/core/Time.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/Terrain.h"
#include "game/meta/VectorExtensions.h"

namespace pelko {
namespace {

constexpr float kRadToDeg = 57.29578f;
constexpr float kLineTolerance = 0.1f;

// The ends may come in either order, and the range is widened by the tolerance on both sides.
bool Between(float v, float a, float b) {
    return std::min(a, b) - kLineTolerance <= v && v <= std::max(a, b) + kLineTolerance;
}

// The cell under a fraction of the map, kept inside it (NaN reads the first cell).
int CellIndex(float cell, int count) {
    // Negated on purpose: comparisons with NaN are false, so a plain test for below zero would let
    // NaN reach the integer cast.
    if (!(cell >= 0.0f)) return 0;
    if (cell >= static_cast<float>(count - 1)) return count - 1;
    return static_cast<int>(cell);
}

}  // namespace

float MathUtils::ClampedAngle(float angle) {
    // Same result as repeatedly adding or subtracting 360 (fmod is exact), without the endless
    // loop for angles so large that 360 no longer changes them.
    if (angle > 180.0f) {
        // fmod keeps the sign and leaves less than a full turn, so one correction is enough: 630
        // becomes 270, then -90. Exactly 180 and -180 stay as they are.
        angle = std::fmod(angle, 360.0f);
        if (angle > 180.0f) angle -= 360.0f;
    } else if (angle < -180.0f) {
        angle = std::fmod(angle, 360.0f);
        if (angle < -180.0f) angle += 360.0f;
    }
    return angle;
}

float MathUtils::SignedAngle(glm::vec3 v1, glm::vec3 v2) {
    float denominator = std::sqrt(glm::dot(v1, v1) * glm::dot(v2, v2));
    float unsignedAngle = 0.0f;
    // A vector of almost no length has no direction; the angle is then 0 instead of a division by
    // zero.
    if (denominator >= 1e-15f) {
        // Rounding can push the quotient just past 1, where acos would return NaN.
        float cosine = std::clamp(glm::dot(v1, v2) / denominator, -1.0f, 1.0f);
        unsignedAngle = std::acos(cosine) * kRadToDeg;
    }
    // The sign comes from the Y part of the cross product: from +Z to +X it is 1, giving +90, and
    // the reverse gives -90.
    float crossY = v1.z * v2.x - v1.x * v2.z;
    return crossY >= 0.0f ? unsignedAngle : -unsignedAngle;
}

float MathUtils::CrossYComp(glm::vec3 a, glm::vec3 b) {
    return a.z * b.x - a.x * b.z;
}

bool MathUtils::EpsEquals(glm::vec3 v1, glm::vec3 v2, float EPS) {
    return EpsEquals(v1.x, v2.x, EPS) && EpsEquals(v1.y, v2.y, EPS) && EpsEquals(v1.z, v2.z, EPS);
}

bool MathUtils::EpsEquals(glm::vec4 c1, glm::vec4 c2, float EPS) {
    return EpsEquals(c1.r, c2.r, EPS) && EpsEquals(c1.g, c2.g, EPS) && EpsEquals(c1.b, c2.b, EPS) &&
           EpsEquals(c1.a, c2.a, EPS);
}

bool MathUtils::EpsEquals(float a, float b, float EPS) {
    return std::fabs(a - b) <= EPS;
}

// Intersects the endless lines through p1-p2 and p3-p4 on the XZ plane, not the segments, and
// takes the mean height of p1 and p2. The lines must not be parallel, as d is then zero. For
// (0,0)-(2,2) and (0,2)-(2,0), d is -8 and the result is x = 1, z = 1.
glm::vec3 MathUtils::GetLinesIntersection(glm::vec3 p1, glm::vec3 p2, glm::vec3 p3, glm::vec3 p4) {
    float a = p1.x * p2.z - p1.z * p2.x;
    float b = p3.x * p4.z - p3.z * p4.x;
    float d = (p1.x - p2.x) * (p3.z - p4.z) - (p1.z - p2.z) * (p3.x - p4.x);
    float x = (a * (p3.x - p4.x) - (p1.x - p2.x) * b) / d;
    float z = (a * (p3.z - p4.z) - (p1.z - p2.z) * b) / d;
    return {x, (p1.y + p2.y) / 2.0f, z};
}

bool MathUtils::isOnLeft(glm::vec3 direction, glm::vec3 origin, glm::vec3 point) {
    // Facing +Z from the origin, a point at x = -1 gives -1 and counts as left; a point on the
    // line itself does not.
    return (point.x - origin.x) * direction.z - (point.z - origin.z) * direction.x < 0.0f;
}

bool MathUtils::IsPointOnLine(glm::vec3 A, glm::vec3 B, glm::vec3 P) {
    if (B.x - A.x <= kLineTolerance) return Between(P.z, A.z, B.z);
    float m = (B.z - A.z) / (B.x - A.x);
    if (std::fabs(P.z - (A.z - m * A.x + m * P.x)) > kLineTolerance) return false;
    return Between(P.x, A.x, B.x) && Between(P.z, A.z, B.z);
}

bool MathUtils::PolyContainsPoint(std::span<const glm::vec2> points, glm::vec2 p) {
    if (points.empty()) return false;
    bool result = false;
    // j trails i and starts at the last point, so the closing edge is tested too. Each edge
    // crossed to the right of p flips the result, and an odd number means inside.
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        glm::vec2 pi = points[i];
        glm::vec2 pj = points[j];
        // One end of each edge is included and the other left out, so a shared corner is not
        // counted twice. Level edges never pass, which keeps the division below from dividing by
        // zero.
        bool counted = (p.y >= pi.y && p.y < pj.y) || (p.y >= pj.y && p.y < pi.y);
        if (counted && p.x < (pj.x - pi.x) * (p.y - pi.y) / (pj.y - pi.y) + pi.x) result = !result;
    }
    return result;
}

bool MathUtils::ObjectIsSight(glm::vec3 from, glm::vec3 targetPos) {
    // The raycast reports a hit when something blocks the way, hence the negation.
    return !eng::NavMesh::Active().Raycast(from, targetPos);
}

glm::vec3 MathUtils::GetClosestSightPos(glm::vec3 currPos, glm::vec3 targetPos, float radius,
                                        int precAngle) {
    const glm::vec3 T = targetPos;
    if (precAngle <= 0) return T;  // no circle to sample
    // An angle of 45 tries 8 points around the target. The visible one nearest to currPos,
    // ignoring height, wins; if none is visible, the target itself remains chosen.
    int n = 360 / precAngle;
    float bestDistance = std::numeric_limits<float>::max();
    glm::vec3 chosen = T;
    for (int k = 0; k < n; ++k) {
        float rad = static_cast<float>(k * precAngle) * VectorExtensions::kDegToRad;
        glm::vec3 candidate(T.x + std::cos(rad) * radius, currPos.y, T.z + std::sin(rad) * radius);
        if (!ObjectIsSight(candidate, T)) continue;
        float distance =
            glm::length(glm::vec3(candidate.x - currPos.x, 0.0f, candidate.z - currPos.z));
        if (distance < bestDistance) {
            bestDistance = distance;
            chosen = candidate;
        }
    }
    float currDistance = glm::distance(currPos, T);
    // The circle lies farther out than the current position, so the point moves in along the same
    // bearing. With the target at 0, chosen at x = 10 and a current distance of 4, the result is x
    // = 4.
    if (glm::distance(chosen, T) > currDistance) {
        glm::vec3 away(T.x - chosen.x, 0.0f, T.z - chosen.z);
        float len = glm::length(away);
        if (len < 1e-5f) return chosen;  // nothing to normalise
        return T - currDistance * (away / len);
    }
    return chosen;
}

std::vector<float> MathUtils::GetTextureMix(const eng::Terrain& tData, glm::vec3 tPos,
                                            glm::vec3 worldPos) {
    int width = tData.AlphamapWidth();
    int height = tData.AlphamapHeight();
    if (width <= 0 || height <= 0)
        return std::vector<float>(static_cast<size_t>(tData.AlphamapLayers()), 0.0f);
    // The offset from the terrain's corner is scaled to cells: 25 units into a size of 100 with
    // 512 cells gives cell 128.
    glm::vec3 size = tData.Size();
    // Truncation toward zero; positions off the terrain would index outside the map.
    int x =
        CellIndex(std::trunc((worldPos.x - tPos.x) / size.x * static_cast<float>(width)), width);
    int z =
        CellIndex(std::trunc((worldPos.z - tPos.z) / size.z * static_cast<float>(height)), height);
    return tData.GetAlphamaps(x, z, 1, 1);
}

int MathUtils::GetMainTexture(const eng::Terrain& tData, glm::vec3 tPos, glm::vec3 worldPos) {
    std::vector<float> mix = GetTextureMix(tData, tPos, worldPos);
    int best = 0;
    float bestWeight = 0.0f;
    for (size_t i = 0; i < mix.size(); ++i) {
        // Strictly greater, so a tie keeps the lower index, and an empty or all-zero mix returns
        // 0.
        if (mix[i] > bestWeight) {
            bestWeight = mix[i];
            best = static_cast<int>(i);
        }
    }
    return best;
}

int MathUtils::NavmeshUpdateRate() {
    // Whole-number division: a target of 60 gives 15, and 30 gives 7.
    return eng::Time::TargetFrameRate() / 4;
}

}  // namespace pelko
