#pragma once
// Moves its element by `Yoffset` once, when it starts, on a screen whose safe area does not
// reach the bottom edge (a cut-out or a home bar): the element stays clear of it.
#include "engine/core/GameObject.h"
#include "engine/render/Affine2.h"

namespace pelko {

class ChangeUiElementYIfNotch : public eng::Component {
public:
    eng::Rect safeArea;
    float Yoffset = 0.0f;

    void Start() override;
};

}  // namespace pelko
