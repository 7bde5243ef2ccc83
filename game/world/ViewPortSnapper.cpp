/*
 * Places the object at a viewport point turned into world space, on Awake and whenever a caller
 * asks, and leaves it alone without a main camera.
 */
#include "game/world/ViewPortSnapper.h"

#include "engine/render/Camera.h"

namespace pelko {

void ViewPortSnapper::Snap() {
    eng::Camera* cam = eng::Camera::main();
    if (!cam) return;
    // With both flags set, or neither, z keeps its value. Otherwise the plane's distance is
    // stored, so a later snapWithCameraDistance uses it too.
    if (useNearClipLane && !useFarClipLane) ViewPortPos.z = cam->nearClipPlane;
    if (useFarClipLane && !useNearClipLane) ViewPortPos.z = cam->farClipPlane;
    transform().SetPosition(cam->ViewportToWorldPoint(ViewPortPos));
}

void ViewPortSnapper::snapWithCameraDistance() {
    if (eng::Camera* cam = eng::Camera::main())
        transform().SetPosition(cam->ViewportToWorldPoint(ViewPortPos));
}

}  // namespace pelko
