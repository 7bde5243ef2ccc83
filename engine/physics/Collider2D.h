#pragma once
// Box and circle colliders. Sizes and offsets are in the object's local units and scale with its
// lossy scale. A collider joins the nearest Rigidbody2D on its object or an ancestor; without one
// it follows its own transform every physics step (scenery, the news sign, trigger zones).
// Contacts reach every enabled component of both objects after the step, as
// OnTriggerEnter2D/Exit2D when either collider is a trigger, else OnCollisionEnter2D/Exit2D.
#include <cstdint>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/GameObject.h"
#include "engine/render/Affine2.h"

class b2Body;
class b2Fixture;

namespace eng {

class PhysicsWorld;
class Rigidbody2D;

class Collider2D : public Component {
public:
    ~Collider2D() override;

    bool isTrigger() const { return trigger_; }
    void SetIsTrigger(bool trigger);
    glm::vec2 offset() const { return offset_; }
    void SetOffset(const glm::vec2& offset);
    float density() const { return density_; }
    void SetDensity(float density);
    float friction() const { return friction_; }
    void SetFriction(float friction);
    float bounciness() const { return bounciness_; }
    void SetBounciness(float bounciness);

    // The body this collider moves with, or null when it follows its own transform.
    Rigidbody2D* attachedRigidbody() const { return host_; }
    // False while the collider touches nothing: disabled, inactive, no world, or zero size.
    bool HasShape() const { return fixture_ != nullptr; }

    // The world box around the shape as its transform places it now (offset, size, rotation and
    // scale), centred at the object's z and `depth` deep: the 3D bounds helpers reason about.
    Bounds bounds() const;
    float depth = 0.0f;

protected:
    enum class Shape { Box, Circle };
    explicit Collider2D(Shape shape) : shape_(shape) {}
    void Changed();  // rebuilds the shape now

    glm::vec2 size_{1.0f, 1.0f};
    float radius_ = 0.5f;

private:
    friend class PhysicsWorld;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Where the shape sits on its body, as last built.
    struct Placement {
        glm::vec2 center{0.0f};
        float angle = 0.0f;
        glm::vec2 half{0.0f};  // box half extents
        float radius = 0.0f;
        bool valid = false;  // false: zero or unusable size, no shape
    };

    Shape shape_;
    bool trigger_ = false;
    glm::vec2 offset_{0.0f};
    float density_ = 1.0f;
    float friction_ = 0.4f;
    float bounciness_ = 0.0f;

    PhysicsWorld* world_ = nullptr;
    Handle<GameObject> owner_;        // kept from registration: keys contacts after death
    b2Fixture* fixture_ = nullptr;    // owned by the world's simulation
    b2Body* internalBody_ = nullptr;  // the body that follows the transform, without host_
    Rigidbody2D* host_ = nullptr;
    std::uint64_t fixtureId_ = 0;
    bool built_ = false;
    Placement placement_;
    glm::vec2 lastPos_{0.0f};  // the transform's pose last given to internalBody_
    float lastAngle_ = 0.0f;
};

class BoxCollider2D final : public Collider2D {
public:
    explicit BoxCollider2D(const glm::vec2& size = {1.0f, 1.0f}) : Collider2D(Shape::Box) {
        size_ = size;
    }
    glm::vec2 size() const { return size_; }
    void SetSize(const glm::vec2& size);
};

class CircleCollider2D final : public Collider2D {
public:
    explicit CircleCollider2D(float radius = 0.5f) : Collider2D(Shape::Circle) { radius_ = radius; }
    float radius() const { return radius_; }
    void SetRadius(float radius);
};

}  // namespace eng
