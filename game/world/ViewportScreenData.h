#pragma once
// The world rectangle the main camera shows, with a margin inside it, and which border a point
// has crossed. The camera and the corners are shared by every instance.
#include <array>
#include <optional>

#include <glm/vec2.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/render/Camera.h"

namespace pelko {

class ViewportScreenData : public eng::Component {
public:
    enum class BorderCollision { Up = 0, Down = 1, Left = 2, Right = 3 };

    float PlayAreaBoundsOffset = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    void Awake() override;

    // Bottom-left, top-left, top-right, bottom-right at the near plane.
    static void GetWorldCorners();
    bool CheckIfInsideGameArea(glm::vec2 Pos) const;
    BorderCollision GetBorderCollision(glm::vec2 Pos) const;

    // Shared by every instance; read, they fill themselves when missing.
    static eng::Camera* MainCamera();
    static void SetMainCamera(eng::Camera* camera);
    static const std::array<glm::vec2, 4>& WorldCorners();

private:
    static inline eng::Handle<eng::Camera> mainCamera_;
    static inline std::optional<std::array<glm::vec2, 4>> worldCorners_;
};

}  // namespace pelko
