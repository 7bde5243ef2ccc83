/*
 * Caches the corners of the camera's view in world space and tests points against that rectangle.
 * Awake renews the camera and corners and derives width and height from them. The tests read the
 * cache, so a camera that moves afterwards needs GetWorldCorners again. They compare x and y
 * directly, which fits a view whose edges run along the world axes.
 */
#include "game/world/ViewportScreenData.h"

#include <cmath>

namespace pelko {

eng::Camera* ViewportScreenData::MainCamera() {
    if (!mainCamera_) mainCamera_ = eng::Camera::main();
    return mainCamera_.Get();
}

void ViewportScreenData::SetMainCamera(eng::Camera* camera) {
    mainCamera_ = camera;
    worldCorners_.reset();
}

void ViewportScreenData::GetWorldCorners() {
    std::array<glm::vec2, 4> corners{};
    eng::Camera* cam = MainCamera();
    if (cam) {
        const glm::vec2 viewport[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        for (int i = 0; i < 4; ++i) {
            glm::vec3 w = cam->ViewportToWorldPoint({viewport[i], cam->nearClipPlane});
            corners[static_cast<std::size_t>(i)] = {w.x, w.y};
        }
    }
    // Without a camera four zero corners are stored, and they stay until the next refresh.
    worldCorners_ = corners;
}

const std::array<glm::vec2, 4>& ViewportScreenData::WorldCorners() {
    if (!worldCorners_) GetWorldCorners();
    return *worldCorners_;
}

void ViewportScreenData::Awake() {
    // A new scene's camera: the old one's corners mean nothing here.
    mainCamera_ = eng::Camera::main();
    GetWorldCorners();
    const auto& c = WorldCorners();
    width = std::abs(c[0].x - c[3].x);
    height = std::abs(c[0].y - c[1].y);
}

bool ViewportScreenData::CheckIfInsideGameArea(glm::vec2 Pos) const {
    const auto& c = WorldCorners();
    const float m = PlayAreaBoundsOffset;
    // The edge of the margin counts as outside: with a left corner at -5 and an offset of 1, x =
    // -4 fails. GetBorderCollision's <= and >= match this.
    return c[0].x + m < Pos.x && Pos.x < c[2].x - m && c[0].y + m < Pos.y && Pos.y < c[1].y - m;
}

ViewportScreenData::BorderCollision ViewportScreenData::GetBorderCollision(glm::vec2 Pos) const {
    const auto& c = WorldCorners();
    const float m = PlayAreaBoundsOffset;
    // Vertical borders are tested first, so a point past the bottom-left corner gives Down. Right
    // is the fallback, even for a point inside, so call this after CheckIfInsideGameArea has
    // returned false.
    if (Pos.y <= c[0].y + m) return BorderCollision::Down;
    if (Pos.y >= c[1].y - m) return BorderCollision::Up;
    if (Pos.x <= c[0].x + m) return BorderCollision::Left;
    return BorderCollision::Right;
}

}  // namespace pelko
