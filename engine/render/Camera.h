#pragma once
// The orthographic world camera.
//
// It sits at its object's transform and looks along the object's forward axis (+z for an
// unrotated object, so a 2D scene puts the camera at z = -10 and its sprites at z = 0).
// `orthographicSize` is half the height of the view in world units; the width follows from the
// logical screen's aspect (540 / 960). Only what lies between the near and far planes (distance
// along forward) is drawn or counts as visible.
//
// Point conversions:
//   - viewport: x, y in 0..1 across the view, origin bottom-left, y up; z = distance along the
//     camera's forward from the camera;
//   - screen: logical pixels 0..540 x 0..960, origin bottom-left, y up; z as for viewport.
// So ViewportToWorldPoint({0.5, 0.5, 10}) is the point 10 units in front of the camera's centre.
#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/core/GameObject.h"
#include "engine/render/Affine2.h"
#include "engine/render/Color.h"

namespace eng {

class Camera : public Component {
public:
    Camera();
    ~Camera() override;

    float orthographicSize = 5.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;

    float aspect() const;  // width / height of the view
    int pixelWidth() const;
    int pixelHeight() const;
    float ViewHeight() const { return orthographicSize * 2.0f; }
    float ViewWidth() const { return ViewHeight() * aspect(); }

    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
    glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    glm::vec3 ViewportToScreenPoint(const glm::vec3& viewport) const;
    glm::vec3 ScreenToViewportPoint(const glm::vec3& screen) const;

    // World to screen (logical pixels, y up) as one matrix; z stays the forward distance.
    glm::mat4 WorldToScreenMatrix() const;
    // The world rectangle the camera sees on the plane through `worldZ` (an unrotated camera
    // sees the same rectangle at every depth).
    Rect ViewRect(float worldZ = 0.0f) const;
    // Whether a world box lies (partly) in view, depth included.
    bool Sees(const Bounds& worldBounds) const;

    // The first enabled camera tagged "MainCamera", else the first enabled camera; null if none.
    static Camera* main();
    // Every enabled camera on an active object, in creation order.
    static std::vector<Camera*> allCameras();
    // Every camera that exists, in creation order, and whether allCameras() would list it:
    // for per-frame callers that should not build a list.
    static const std::vector<Camera*>& Registered();
    static bool CountsNow(const Camera& camera);
};

}  // namespace eng
