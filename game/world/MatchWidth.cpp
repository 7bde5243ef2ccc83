/*
 * Recomputes the camera's orthographic size from the screen's pixel size on every Update, so a
 * resized screen is picked up.
 */
#include "game/world/MatchWidth.h"

#include "engine/render/Letterbox.h"

namespace pelko {

float MatchWidth::OrthographicSize(float sceneWidth, float pixelWidth, float pixelHeight) {
    if (!(pixelWidth > 0.0f)) return sceneWidth * 0.5f;  // no screen yet: a square view
    // 25 units across 1000 by 2000 pixels give 25 / 1000 * 0.5 * 2000 = 25, half of a 50-unit view
    // height.
    return sceneWidth / pixelWidth * 0.5f * pixelHeight;
}

void MatchWidth::Start() {
    _camera = GetComponent<eng::Camera>();
    Update();
}

void MatchWidth::Update() {
    if (!_camera) return;
    _camera->orthographicSize =
        OrthographicSize(sceneWidth, static_cast<float>(eng::Screen::width()),
                         static_cast<float>(eng::Screen::height()));
}

}  // namespace pelko
