/*
 * Computes world position, rotation and scale on demand by walking the parent chain from the
 * stored local values; nothing is cached, so a change to a parent shows in its descendants on the
 * next read. World setters go the other way: they convert through the parent's current world
 * values and store a local result. The hierarchy is kept on both sides, in parent_ and in the
 * parent's children_, and the two must change together. Reparenting first reads the old world
 * values, then relinks, then derives new local ones.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/core/GameObject.h"

namespace eng {
namespace {
// A divisor near zero returns `a` unchanged instead of infinity: world scale 2 under a parent
// scale of 0 gives local scale 2.
float SafeDiv(float a, float b) { return std::fabs(b) < 1e-12f ? a : a / b; }

glm::quat FromEulerDegrees(const glm::vec3& d) {
    glm::vec3 r = glm::radians(d);
    // z first, then x, then y: the order in which a 2D scene composes its turns.
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

// The YXZ extraction matches the product built in FromEulerDegrees, so both must keep the same
// axis order. Each angle is brought into 0 up to but excluding 360: -90 becomes 270.
glm::vec3 ToEulerDegrees(const glm::quat& q) {
    glm::mat4 m = glm::toMat4(q);
    float x, y, z;
    glm::extractEulerAngleYXZ(m, y, x, z);
    glm::vec3 d = glm::degrees(glm::vec3(x, y, z));
    for (int i = 0; i < 3; ++i) {
        if (d[i] < 0.0f) d[i] += 360.0f;
        // Also catches a tiny negative angle: adding 360 to it can round to exactly 360.0f, which
        // becomes 0 here.
        if (d[i] >= 360.0f) d[i] -= 360.0f;
    }
    return d;
}
}  // namespace

glm::mat4 Transform::LocalMatrix() const {
    // Points are scaled first, then turned, then moved. With scale 2, a z turn of 90 and position
    // (5, 0, 0), the point (1, 0, 0) lands on (5, 2, 0).
    glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition_);
    m *= glm::toMat4(localRotation_);
    return glm::scale(m, localScale_);
}

glm::mat4 Transform::LocalToWorld() const {
    return parent_ ? parent_->LocalToWorld() * LocalMatrix() : LocalMatrix();
}

glm::mat4 Transform::WorldToLocal() const { return glm::inverse(LocalToWorld()); }

// Only the parent's matrix is needed, since an object's own rotation and scale do not move its
// origin.
glm::vec3 Transform::Position() const {
    return parent_ ? glm::vec3(parent_->LocalToWorld() * glm::vec4(localPosition_, 1.0f))
                   : localPosition_;
}

void Transform::SetPosition(const glm::vec3& world) {
    localPosition_ = parent_ ? glm::vec3(parent_->WorldToLocal() * glm::vec4(world, 1.0f)) : world;
}

glm::quat Transform::Rotation() const {
    return parent_ ? parent_->Rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(const glm::quat& world) {
    // World is parent * local, so the parent is undone from the left: under a parent turned 30
    // degrees about z, a world turn of 90 stores 60.
    localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->Rotation()) * world : world);
}

glm::vec3 Transform::LossyScale() const {
    return parent_ ? parent_->LossyScale() * localScale_ : localScale_;
}

glm::vec3 Transform::LocalEulerAngles() const { return ToEulerDegrees(localRotation_); }
void Transform::SetLocalEulerAngles(const glm::vec3& d) { localRotation_ = FromEulerDegrees(d); }
glm::vec3 Transform::EulerAngles() const { return ToEulerDegrees(Rotation()); }
void Transform::SetEulerAngles(const glm::vec3& d) { SetRotation(FromEulerDegrees(d)); }

glm::vec3 Transform::Right() const { return Rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::Up() const { return Rotation() * glm::vec3(0, 1, 0); }
glm::vec3 Transform::Forward() const { return Rotation() * glm::vec3(0, 0, 1); }

// Replaces the whole world rotation with the shortest turn from the x axis: (0, 5, 0) gives 90
// degrees about z. A near-zero direction has no heading and changes nothing.
void Transform::SetRight(const glm::vec3& direction) {
    float len = glm::length(direction);
    if (len < 1e-12f) return;
    SetRotation(glm::rotation(glm::vec3(1, 0, 0), direction / len));
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    return glm::vec3(LocalToWorld() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(WorldToLocal() * glm::vec4(world, 1.0f));
}

void Transform::RotateZ(float degrees) {
    // Multiplying on the right turns about the object's own z axis; normalizing stops rounding
    // errors from building up over repeated calls.
    localRotation_ =
        glm::normalize(localRotation_ * glm::angleAxis(glm::radians(degrees), glm::vec3(0, 0, 1)));
}

// Leaves the local values alone, so the world ones change unless the caller restores them as
// SetParent does.
void Transform::DetachFromParent() {
    if (!parent_) return;
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    parent_ = nullptr;
    GameObject::HierarchyChanged();
}

void Transform::SetParent(Transform* parent, bool worldStays) {
    if (parent == parent_) return;
    // Refuse cycles: an object cannot become a child of its own descendant.
    if (parent && (parent == this || parent->IsChildOf(*this))) return;
    // Must be read before detaching, because they depend on the old parent chain.
    glm::vec3 pos = Position();
    glm::quat rot = Rotation();
    glm::vec3 scale = LossyScale();
    DetachFromParent();
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    GameObject::HierarchyChanged();
    ++GameObject::startableEpoch_;  // under an active parent, awoken components may start
    if (worldStays) {
        // Runs after the relink because both setters convert through the new parent_. Scale is
        // divided per axis: world scale 6 under a parent scale of 2 stores 3.
        SetPosition(pos);
        SetRotation(rot);
        glm::vec3 ps = parent_ ? parent_->LossyScale() : glm::vec3(1.0f);
        localScale_ = glm::vec3(SafeDiv(scale.x, ps.x), SafeDiv(scale.y, ps.y), SafeDiv(scale.z, ps.z));
    }
}

int Transform::SiblingIndex() const {
    if (!parent_) return 0;
    auto& sib = parent_->children_;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    // Clamped after the removal, so the index counts positions among the other siblings: moving A
    // to 2 in A, B, C leaves B, C and gives B, C, A.
    index = std::clamp(index, 0, static_cast<int>(sib.size()));
    sib.insert(sib.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    // The size is one past the last valid index once this child is taken out; the clamp in
    // SetSiblingIndex absorbs that.
    if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

// The search starts at the parent, so an object is not its own child; SetParent tests for that
// case separately.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* p = parent_; p; p = p->parent_)
        if (p == &ancestor) return true;
    return false;
}

}  // namespace eng
