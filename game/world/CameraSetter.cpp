/*
 * Fills a canvas's empty camera slot on Awake; a camera already set is kept.
 */
#include "game/world/CameraSetter.h"

namespace pelko {

void CameraSetter::SetCamera() {
    if (!_canvas) _canvas = GetComponent<eng::UiCanvas>();
    if (!_canvas) return;
    if (!_canvas->worldCamera) _canvas->worldCamera = eng::Camera::main();
}

}  // namespace pelko
