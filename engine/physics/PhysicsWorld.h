#pragma once
// 2D physics over Box2D, stepped in the engine's fixed steps: transforms moved by game code are
// given to their bodies, the world steps, dynamic and kinematic bodies write their poses back,
// and the contacts that began or ended are delivered to components (never inside the step).
//
// Box2D reports nothing between two bodies that are both static or kinematic. Triggers must
// still work there (a trigger zone or the news sign moved by its transform against a standing
// hero), so such pairs are found by an overlap pass of our own: any pair where one collider is a
// trigger, and solid pairs where one side is a kinematic Rigidbody2D. Two solid colliders
// without bodies never report a collision (scenery touching scenery).
//
// Units are metres. Box2D moves a body at most 2 m per step (100 m/s at 0.02 s steps).
#include <cstddef>
#include <memory>

#include <glm/vec2.hpp>

#include "engine/core/Engine.h"

namespace eng {

class Collider2D;
class Rigidbody2D;

class PhysicsWorld final : public System {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The latest world alive; bodies and colliders join it when enabled.
    static PhysicsWorld* Current() { return current_; }

    glm::vec2 gravity() const;
    void SetGravity(const glm::vec2& gravity);

    void FixedStep(float dt) override;
    void SceneCleared() override;

    // Bodies in the simulation, the ones that carry body-less colliders included.
    std::size_t BodyCount() const;

private:
    friend class Rigidbody2D;
    friend class Collider2D;
    struct Impl;

    void Register(Rigidbody2D& rb);
    void Unregister(Rigidbody2D& rb, bool rehome);
    void Register(Collider2D& c);
    void Unregister(Collider2D& c);
    void Rebuild(Collider2D& c);
    void RefreshMass(Rigidbody2D& rb);
    void Forget();

    std::unique_ptr<Impl> impl_;
    PhysicsWorld* previous_ = nullptr;
    static inline PhysicsWorld* current_ = nullptr;
};

}  // namespace eng
