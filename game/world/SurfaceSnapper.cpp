/*
 * Compares the front corners of its own box, recorded once in Awake, with the edges of another box
 * and moves the object by the offsets found.
 */
#include "game/world/SurfaceSnapper.h"

#include "engine/core/Log.h"

namespace pelko {

void SurfaceSnapper::Awake() {
    myCollider = GetComponent<eng::BoxCollider2D>();
    if (myCollider) myPoints = FindEdges(*myCollider);
}

std::array<glm::vec3, 4> SurfaceSnapper::FindEdges(const eng::Collider2D& collider) {
    const eng::Bounds b = collider.bounds();
    const glm::vec3 c = b.center, h = b.size * 0.5f;
    // The front is the smaller z: centre 0 and depth 2 give -1.
    const float z = c.z - h.z;
    return {glm::vec3{c.x - h.x, c.y - h.y, z}, glm::vec3{c.x - h.x, c.y + h.y, z},
            glm::vec3{c.x + h.x, c.y + h.y, z}, glm::vec3{c.x + h.x, c.y - h.y, z}};
}

void SurfaceSnapper::XY_Frontsnap(eng::Collider2D* collToSnap) {
    // The cast also yields null for a null pointer, so that case ends here too.
    if (!dynamic_cast<eng::BoxCollider2D*>(collToSnap)) {
        eng::Log::Info("Wrong Collider Type");
        return;
    }
    OtherPoints = FindEdges(*collToSnap);
    // The indices follow the corner order of FindEdges: 0 bottom-left, 1 top-left, 3 bottom-right.
    const float right = OtherPoints[3].x, left = OtherPoints[0].x;
    const float top = OtherPoints[1].y, bottom = OtherPoints[0].y;
    glm::vec3 move{0.0f};
    for (const glm::vec3& p : myPoints) {
        if (right < p.x)
            move.x -= p.x - right;
        else if (left > p.x)
            move.x += left - p.x;
        if (top < p.y)
            move.y -= p.y - top;
        else if (bottom > p.y)
            move.y += bottom - p.y;
    }
    transform().Translate(move);
}

}  // namespace pelko
