/*
 * Converts points between world, viewport and logical-screen space for an orthographic camera,
 * tests what it sees, and picks the current camera. World points go through WorldToCamera and are
 * then divided by the view size; the way back rotates and translates without an inverse.
 * Constructors and destructors keep a shared registry current, and the lookups filter it by
 * enabled state and by the engine's scene.
 */
#include "engine/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Engine.h"
#include "engine/render/Letterbox.h"

namespace eng {
namespace {

// Built on first use, so a camera made during static initialisation finds it ready. The pointers
// are not owned.
std::vector<Camera*>& Registry() {
    static std::vector<Camera*> cameras;
    return cameras;
}

// World to camera space (x right, y up, z forward), scale ignored as cameras do.
glm::mat4 WorldToCamera(const Transform& t) {
    // glm is column-major, so m[3] is the translation column. With scale left out, z stays a
    // distance in world units.
    glm::mat4 m = glm::mat4_cast(t.Rotation());
    m[3] = glm::vec4(t.Position(), 1.0f);
    return glm::inverse(m);
}

}  // namespace

Camera::Camera() {
    Registry().push_back(this);
}

Camera::~Camera() {
    std::erase(Registry(), this);
}

float Camera::aspect() const {
    return Screen::aspect();
}
int Camera::pixelWidth() const {
    return kLogicalWidth;
}
int Camera::pixelHeight() const {
    return kLogicalHeight;
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
    // The view is centred on the camera, hence the 0.5: with orthographicSize 5 the view is 10
    // high, so a point 5 above the centre gets y = 1.
    glm::vec3 c = glm::vec3(WorldToCamera(transform()) * glm::vec4(world, 1.0f));
    return {c.x / ViewWidth() + 0.5f, c.y / ViewHeight() + 0.5f, c.z};
}

glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& v) const {
    glm::vec3 c{(v.x - 0.5f) * ViewWidth(), (v.y - 0.5f) * ViewHeight(), v.z};
    const Transform& t = transform();
    return t.Position() + t.Rotation() * c;
}

glm::vec3 Camera::ViewportToScreenPoint(const glm::vec3& v) const {
    return {v.x * kLogicalWidth, v.y * kLogicalHeight, v.z};
}

glm::vec3 Camera::ScreenToViewportPoint(const glm::vec3& s) const {
    return {s.x / kLogicalWidth, s.y / kLogicalHeight, s.z};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

glm::mat4 Camera::WorldToScreenMatrix() const {
    // camera space -> viewport -> logical pixels
    glm::mat4 toScreen(1.0f);
    // Both steps fold into one scale and offset: with a view 10 high, y is scaled by 96 and the
    // centre lands at 480.
    toScreen[0][0] = kLogicalWidth / ViewWidth();
    toScreen[1][1] = kLogicalHeight / ViewHeight();
    toScreen[3][0] = kLogicalWidth * 0.5f;
    toScreen[3][1] = kLogicalHeight * 0.5f;
    return toScreen * WorldToCamera(transform());
}

Rect Camera::ViewRect(float worldZ) const {
    // The four corners of the view on the plane z = worldZ, found along the forward axis.
    const Transform& t = transform();
    glm::vec3 fwd = t.Rotation() * glm::vec3(0, 0, 1);
    // Distance along forward to the plane: from z = -10 to worldZ 0 it is 10. A camera looking
    // along the plane never meets it and gets 0.
    float dz = std::abs(fwd.z) > 1e-6f ? (worldZ - t.Position().z) / fwd.z : 0.0f;
    glm::vec2 lo{0.0f}, hi{0.0f};
    for (int i = 0; i < 4; ++i) {
        glm::vec3 p =
            ViewportToWorldPoint({static_cast<float>(i & 1), static_cast<float>(i >> 1), dz});
        glm::vec2 q{p.x, p.y};
        if (i == 0) lo = hi = q;
        lo = glm::min(lo, q);
        hi = glm::max(hi, q);
    }
    return Rect::FromMinMax(lo, hi);
}

bool Camera::Sees(const Bounds& b) const {
    // Box corners into viewport space; the box is seen if that box overlaps the unit square
    // and the near..far slab.
    glm::vec3 lo = b.min(), hi = b.max();
    glm::vec3 vmin{1e30f}, vmax{-1e30f};
    // WorldToViewportPoint for each corner, the camera's matrix computed once.
    const glm::mat4 toCamera = WorldToCamera(transform());
    const float width = ViewWidth(), height = ViewHeight();
    for (int i = 0; i < 8; ++i) {
        glm::vec3 p{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
        glm::vec3 c = glm::vec3(toCamera * glm::vec4(p, 1.0f));
        glm::vec3 v{c.x / width + 0.5f, c.y / height + 0.5f, c.z};
        vmin = glm::min(vmin, v);
        vmax = glm::max(vmax, v);
    }
    // The side tests are strict, so a box that only touches the view's edge is unseen; the depth
    // tests include both planes. With a rotated camera the box around the corners can outgrow the
    // real one, so a near miss may count as seen.
    return vmax.x > 0.0f && vmin.x < 1.0f && vmax.y > 0.0f && vmin.y < 1.0f &&
           vmax.z >= nearClipPlane && vmin.z <= farClipPlane;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (Camera* c : Registry())
        if (CountsNow(*c)) out.push_back(c);
    return out;  // the registry is in creation order already
}

// This is the live list: creating or destroying a camera while walking it invalidates the
// iterators.
const std::vector<Camera*>& Camera::Registered() {
    return Registry();
}

bool Camera::CountsNow(const Camera& c) {
    if (!c.isActiveAndEnabled()) return false;
    Engine* engine = Engine::Current();
    // Without an engine there is no current scene to compare with, so being enabled is enough.
    return !engine || &c.scene() == &engine->GetScene();
}

Camera* Camera::main() {
    Engine* engine = Engine::Current();
    Camera* first = nullptr;
    for (Camera* c : Registry()) {
        if (!c->isActiveAndEnabled()) continue;
        if (engine && &c->scene() != &engine->GetScene()) continue;
        if (c->gameObject().CompareTag("MainCamera")) return c;
        // Remembered, not returned: a tagged camera further on still wins.
        if (!first) first = c;
    }
    return first;
}

}  // namespace eng
