/*
 * Keeps the list of live renderers and answers where each one is and whether a camera sees it.
 * Construction takes the next serial and appends to one shared list, destruction removes the
 * entry, so list order stays creation order. Bounds and visibility are worked out from the local
 * box and the transform on every call.
 */
#include "engine/render/Renderer2D.h"

#include "engine/render/Camera.h"

namespace eng {
namespace {
std::vector<Renderer2D*>& Registry() {
    static std::vector<Renderer2D*> all;
    return all;
}
}  // namespace

namespace detail {
// Counts up before returning, so the first serial is 1.
std::uint64_t NextRenderSerial() {
    static std::uint64_t next = 0;
    return ++next;
}
}  // namespace detail

Renderer2D::Renderer2D() : serial_(detail::NextRenderSerial()) {
    Registry().push_back(this);
}

Renderer2D::~Renderer2D() {
    std::erase(Registry(), this);
}

const std::vector<Renderer2D*>& Renderer2D::All() {
    return Registry();
}

Bounds Renderer2D::bounds() const {
    return WorldBounds(LocalBounds());
}

Bounds Renderer2D::WorldBounds(const std::optional<Rect>& local) const {
    const Transform& t = transform();
    glm::vec3 pos = t.Position();
    if (!local) return Bounds{pos, glm::vec3(0.0f)};
    Rect r = TransformRect(Affine2::FromMatrix(t.LocalToWorld()), *local);
    glm::vec2 c = r.Center();
    return Bounds{glm::vec3(c.x, c.y, pos.z), glm::vec3(r.w, r.h, 0.0f)};
}

bool Renderer2D::IsVisibleFrom(const Camera& camera) const {
    if (space() == RenderSpace::Screen) return isActiveAndEnabled();
    auto local = LocalBounds();
    if (!local) return false;
    return camera.Sees(WorldBounds(local));
}

bool Renderer2D::isVisible() const {
    if (!isActiveAndEnabled()) return false;
    if (space() == RenderSpace::Screen) return true;
    // The bounds are the same for every camera: found once, and only if a camera looks.
    std::optional<Bounds> world;
    for (Camera* c : Camera::Registered()) {
        // Cameras that do not count now are skipped before the box is computed.
        if (!Camera::CountsNow(*c)) continue;
        if (!world) {
            auto local = LocalBounds();
            // Without a local box no camera could see it, so the search ends here.
            if (!local) return false;
            world = WorldBounds(local);
        }
        if (c->Sees(*world)) return true;
    }
    return false;
}

}  // namespace eng
