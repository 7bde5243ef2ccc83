/*
 * Holds a collider's settings and passes changes on to the physics world. Enabling registers the
 * collider with the current world; disabling, destroying or deleting takes it out again. The
 * setters with a numeric value refuse one that is not finite, then store it and call Changed(),
 * which rebuilds the shape at once when the collider is in a world. bounds() is worked out from
 * the transform alone and needs no world.
 */
#include "engine/physics/Collider2D.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Pose2D.h"

namespace eng {
namespace {

bool CheckFinite(bool ok, const Collider2D& c, const char* what) {
    if (!ok)
        Log::Error(std::string("Collider2D.") + what + " on '" + c.gameObject().name() +
                   "': value is not finite, ignored");
    return ok;
}

}  // namespace

Collider2D::~Collider2D() {
    // Unregister() clears world_, so running this after OnDisable() or OnDestroy() does nothing
    // more.
    if (world_) world_->Unregister(*this);
}

void Collider2D::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->Register(*this);
}

void Collider2D::OnDisable() {
    if (world_) world_->Unregister(*this);
}

void Collider2D::OnDestroy() {
    if (world_) world_->Unregister(*this);
}

void Collider2D::Changed() {
    // Without a world only the stored value changes, and the next registration builds from it.
    if (world_) world_->Rebuild(*this);
}

void Collider2D::SetIsTrigger(bool trigger) {
    if (trigger == trigger_) return;
    trigger_ = trigger;
    Changed();
}

void Collider2D::SetOffset(const glm::vec2& offset) {
    if (!CheckFinite(detail::Finite(offset), *this, "SetOffset")) return;
    offset_ = offset;
    Changed();
}

void Collider2D::SetDensity(float density) {
    if (!detail::Finite(density) || density < 0.0f) {
        Log::Error("Collider2D.SetDensity on '" + gameObject().name() +
                   "': density must be zero or more, ignored");
        return;
    }
    density_ = density;
    Changed();
}

void Collider2D::SetFriction(float friction) {
    if (!CheckFinite(detail::Finite(friction), *this, "SetFriction")) return;
    friction_ = std::max(0.0f, friction);
    Changed();
}

void Collider2D::SetBounciness(float bounciness) {
    if (!CheckFinite(detail::Finite(bounciness), *this, "SetBounciness")) return;
    bounciness_ = std::max(0.0f, bounciness);
    Changed();
}

Bounds Collider2D::bounds() const {
    const glm::mat4 m = transform().LocalToWorld();
    // Starts inside out, so that the first corner sets both ends.
    glm::vec2 lo{1e30f}, hi{-1e30f};
    auto add = [&](glm::vec2 local) {
        glm::vec2 w = glm::vec2(m * glm::vec4(local, 0.0f, 1.0f));
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
    };
    if (shape_ == Shape::Box) {
        const glm::vec2 h = size_ * 0.5f;
        // Bits 0 and 1 of i pick the signs of x and y, so i = 1 is the corner (+h.x, -h.y). All
        // four are needed, since rotation can make any of them outermost: a 2 by 2 box turned 45
        // degrees is about 2.83 wide.
        for (int i = 0; i < 4; ++i)
            add(offset_ + glm::vec2((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y));
    } else {
        // A circle stays round: its radius scales with the larger axis, as the physics does.
        const glm::vec3 s = glm::abs(transform().LossyScale());
        const float r = radius_ * std::max(s.x, s.y);
        const glm::vec2 c = glm::vec2(m * glm::vec4(offset_, 0.0f, 1.0f));
        lo = c - glm::vec2(r);
        hi = c + glm::vec2(r);
    }
    Bounds b;
    b.center = {(lo + hi) * 0.5f, transform().Position().z};
    b.size = {hi - lo, depth};
    return b;
}

void BoxCollider2D::SetSize(const glm::vec2& size) {
    if (!CheckFinite(detail::Finite(size), *this, "SetSize")) return;
    size_ = size;
    Changed();
}

void CircleCollider2D::SetRadius(float radius) {
    if (!CheckFinite(detail::Finite(radius), *this, "SetRadius")) return;
    radius_ = radius;
    Changed();
}

}  // namespace eng
