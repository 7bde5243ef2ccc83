#pragma once
// A 2D physics body. After each physics step a dynamic or kinematic body writes its position and
// z-rotation to the object's transform (its z is kept); game code that moves the transform moves
// the body before the next step. Colliders on this object and on descendants without a body of
// their own are attached to it.
#include <glm/vec2.hpp>

#include "engine/core/GameObject.h"

class b2Body;

namespace eng {

class PhysicsWorld;

enum class BodyType { Dynamic, Kinematic, Static };
enum class ForceMode {
    Force,   // applied over the next physics step
    Impulse  // changes the velocity at once: dv = J / mass
};

class Rigidbody2D final : public Component {
public:
    Rigidbody2D() = default;
    explicit Rigidbody2D(BodyType type) : type_(type) {}
    ~Rigidbody2D() override;

    BodyType bodyType() const { return type_; }
    void SetBodyType(BodyType type);
    bool isKinematic() const { return type_ == BodyType::Kinematic; }
    void SetIsKinematic(bool kinematic);  // kinematic, or dynamic when false

    // World position; setting it makes the body jump there and the transform follow at once.
    glm::vec2 position() const;
    void SetPosition(const glm::vec2& position);
    float rotation() const;  // degrees about z
    void SetRotation(float degrees);

    glm::vec2 velocity() const;
    void SetVelocity(const glm::vec2& velocity);
    float angularVelocity() const;  // degrees per second
    void SetAngularVelocity(float degreesPerSecond);

    // Moves dynamic bodies only, as the physics engine does.
    void AddForce(const glm::vec2& force, ForceMode mode = ForceMode::Force);

    float gravityScale() const { return gravityScale_; }
    void SetGravityScale(float scale);
    float drag() const { return drag_; }  // linear damping
    void SetDrag(float drag);

    // From the colliders' density and area unless set; a body without colliders weighs 1.
    float mass() const;
    void SetMass(float mass);  // fixes the mass: density no longer counts
    bool useAutoMass() const { return autoMass_; }
    void SetUseAutoMass(bool autoMass);

    bool freezeRotation() const { return freezeRotation_; }
    void SetFreezeRotation(bool freeze);
    // A body that is not simulated neither moves nor touches anything.
    bool simulated() const { return simulated_; }
    void SetSimulated(bool simulated);

private:
    friend class PhysicsWorld;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    PhysicsWorld* world_ = nullptr;
    b2Body* body_ = nullptr;  // owned by the world's simulation
    BodyType type_ = BodyType::Dynamic;
    float gravityScale_ = 1.0f;
    float drag_ = 0.0f;
    float mass_ = 1.0f;
    bool autoMass_ = true;
    bool freezeRotation_ = false;
    bool simulated_ = true;
    // Kept while there is no body, handed to the next one.
    glm::vec2 velocity_{0.0f};
    float angularVelocity_ = 0.0f;
    // The transform's pose as last synced, to tell when game code moved it.
    glm::vec2 lastPos_{0.0f};
    float lastAngle_ = 0.0f;
};

}  // namespace eng
