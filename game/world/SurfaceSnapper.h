#pragma once
// Pushes its box back onto another box's front face: whatever of its front corners (as they
// stood at creation) lies outside the other box moves the object back in.
#include <array>

#include <glm/vec3.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/physics/Collider2D.h"

namespace pelko {

class SurfaceSnapper : public eng::Component {
public:
    eng::Handle<eng::BoxCollider2D> myCollider;
    std::array<glm::vec3, 4> myPoints{};
    std::array<glm::vec3, 4> OtherPoints{};

    void Awake() override;
    // Bottom-left, top-left, top-right, bottom-right of the box's front (smallest z) face.
    static std::array<glm::vec3, 4> FindEdges(const eng::Collider2D& collider);
    void XY_Frontsnap(eng::Collider2D* collToSnap);
};

}  // namespace pelko
