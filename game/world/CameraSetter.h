#pragma once
// Gives an interface canvas the main camera when it has none.
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/UiCanvas.h"

namespace pelko {

class CameraSetter : public eng::Component {
public:
    eng::Handle<eng::UiCanvas> _canvas;  // the own canvas when not set

    void SetCamera();
    void Awake() override { SetCamera(); }
};

}  // namespace pelko
