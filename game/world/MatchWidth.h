#pragma once
// Keeps an orthographic camera showing the same world width whatever the screen's shape.
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/render/Camera.h"

namespace pelko {

class MatchWidth : public eng::Component {
public:
    float sceneWidth = 25.0f;
    eng::Handle<eng::Camera> _camera;

    void Start() override;
    void Update() override;

    // Half the visible height that fits `sceneWidth` across a screen of that many pixels.
    static float OrthographicSize(float sceneWidth, float pixelWidth, float pixelHeight);
};

}  // namespace pelko
