/*
 * Places the layer at each physics step from the anchor and width that Awake records, so no
 * rounding error builds up in its position.
 */
#include "game/world/Parallax.h"

#include "engine/render/Camera.h"
#include "engine/render/Renderer2D.h"

namespace pelko {

void Parallax::Awake() {
    _startPos = transform().Position().x;
    if (auto* r = gameObject().GetComponentInChildren<eng::Renderer2D>(true))
        _length = r->bounds().size.x;
}

void Parallax::FixedUpdate() {
    if (!cam) {
        eng::Camera* main = eng::Camera::main();
        if (!main) return;
        cam = &main->gameObject();
    }
    const float c = cam->transform().Position().x;
    glm::vec3 p = transform().Position();
    p.x = _startPos + c * ParralaxStrength;
    transform().SetPosition(p);

    // Camera travel relative to the layer: at strength 0.75 a camera at 40 gives 10, so an anchor
    // of 0 with width 9 moves to 9.
    const float t = c * (1.0f - ParralaxStrength);
    if (t > _startPos + _length) {
        _startPos += _length;
    } else if (t < _startPos - _length) {
        _startPos -= _length;
    }
}

}  // namespace pelko
