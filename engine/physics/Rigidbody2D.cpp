/*
 * Keeps a body's settings in the component and mirrors them into the Box2D body while there is
 * one, so they can be set before enabling. Enabling joins the current world; disabling and
 * destruction leave through world_, since the current world may by then be another. Pose setters
 * write the transform, then the body, then record the transform's pose. The pose getters compare
 * against that record to decide whether the transform or the body holds the newer value. Changes
 * that disturb the mass end in the world's RefreshMass.
 */
#include "engine/physics/Rigidbody2D.h"

#include <algorithm>
#include <string>

#include <box2d/box2d.h>
#include <glm/trigonometric.hpp>

#include "engine/core/Log.h"
#include "engine/physics/Box2DConvert.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Pose2D.h"

namespace eng {
namespace {

using detail::Finite;

using detail::ToB2;

// Hands ok back so that a setter can log and return in one line, before a NaN or infinity reaches
// its field or the body.
bool CheckFinite(bool ok, const Rigidbody2D& rb, const char* what) {
    if (!ok)
        Log::Error(std::string("Rigidbody2D.") + what + " on '" + rb.gameObject().name() +
                   "': value is not finite, ignored");
    return ok;
}

}  // namespace

Rigidbody2D::~Rigidbody2D() {
    if (world_) world_->Unregister(*this, false);
}

void Rigidbody2D::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->Register(*this);
}

// The object lives on after a disable, so rehome is true here and false on the two destruction
// paths.
void Rigidbody2D::OnDisable() {
    if (world_) world_->Unregister(*this, true);
}

void Rigidbody2D::OnDestroy() {
    if (world_) world_->Unregister(*this, false);
}

void Rigidbody2D::SetBodyType(BodyType type) {
    type_ = type;
    if (!body_) return;
    body_->SetType(ToB2(type));
    // SetType makes Box2D recompute the mass from the fixtures, which would drop one fixed by
    // SetMass.
    world_->RefreshMass(*this);
    body_->SetAwake(true);
}

void Rigidbody2D::SetIsKinematic(bool kinematic) {
    SetBodyType(kinematic ? BodyType::Kinematic : BodyType::Dynamic);
}

glm::vec2 Rigidbody2D::position() const {
    glm::vec2 t(transform().Position());
    // Moved by game code since the last step: the body goes there at the next one.
    if (!body_ || t != lastPos_) return t;
    const b2Vec2& p = body_->GetPosition();
    return {p.x, p.y};
}

void Rigidbody2D::SetPosition(const glm::vec2& position) {
    if (!CheckFinite(Finite(position), *this, "SetPosition")) return;
    Transform& t = transform();
    t.SetPosition(glm::vec3(position, t.Position().z));
    if (!body_) return;
    body_->SetTransform(b2Vec2(position.x, position.y), body_->GetAngle());
    body_->SetAwake(true);
    // Read back instead of copying the argument: position() compares exactly, and a value rounded
    // on its way through the transform would look like a move by game code.
    lastPos_ = glm::vec2(t.Position());
}

float Rigidbody2D::rotation() const {
    float a = detail::AngleOf(transform().Rotation());
    if (!body_ || a != lastAngle_) return glm::degrees(a);
    return glm::degrees(body_->GetAngle());
}

void Rigidbody2D::SetRotation(float degrees) {
    if (!CheckFinite(Finite(degrees), *this, "SetRotation")) return;
    Transform& t = transform();
    float radians = glm::radians(degrees);
    detail::SetAngle(t, radians);
    if (!body_) return;
    // The body gets the full angle while the transform holds it wrapped: after SetRotation(450),
    // rotation() gives about 450 with a body and 90 without. Passing the body's own position
    // leaves a pending transform move for the next step.
    body_->SetTransform(body_->GetPosition(), radians);
    body_->SetAwake(true);
    lastAngle_ = detail::AngleOf(t.Rotation());
}

glm::vec2 Rigidbody2D::velocity() const {
    if (type_ == BodyType::Static) return glm::vec2(0.0f);
    if (!body_) return velocity_;
    const b2Vec2& v = body_->GetLinearVelocity();
    return {v.x, v.y};
}

void Rigidbody2D::SetVelocity(const glm::vec2& velocity) {
    if (!CheckFinite(Finite(velocity), *this, "SetVelocity")) return;
    velocity_ = velocity;
    if (body_) body_->SetLinearVelocity(b2Vec2(velocity.x, velocity.y));
}

float Rigidbody2D::angularVelocity() const {
    if (type_ == BodyType::Static || freezeRotation_) return 0.0f;
    if (!body_) return angularVelocity_;
    return glm::degrees(body_->GetAngularVelocity());
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    if (!CheckFinite(Finite(degreesPerSecond), *this, "SetAngularVelocity")) return;
    angularVelocity_ = degreesPerSecond;
    // Box2D would still turn a body with fixed rotation that is given a spin.
    if (body_) body_->SetAngularVelocity(freezeRotation_ ? 0.0f : glm::radians(degreesPerSecond));
}

void Rigidbody2D::AddForce(const glm::vec2& force, ForceMode mode) {
    if (!CheckFinite(Finite(force), *this, "AddForce")) return;
    // Without a body the push is lost, unlike a velocity, which is stored. On a 2 kg dynamic body
    // an impulse of 6 adds 3 m/s at once; a force of 6 over a 0.02 s step adds 0.06.
    if (!body_) return;
    b2Vec2 f(force.x, force.y);
    if (mode == ForceMode::Impulse)
        body_->ApplyLinearImpulseToCenter(f, true);
    else
        body_->ApplyForceToCenter(f, true);
}

void Rigidbody2D::SetGravityScale(float scale) {
    if (!CheckFinite(Finite(scale), *this, "SetGravityScale")) return;
    gravityScale_ = scale;
    if (!body_) return;
    body_->SetGravityScale(scale);
    body_->SetAwake(true);
}

void Rigidbody2D::SetDrag(float drag) {
    if (!CheckFinite(Finite(drag), *this, "SetDrag")) return;
    // Negative damping would speed the body up, so -2 is stored as 0.
    drag_ = std::max(0.0f, drag);
    if (body_) body_->SetLinearDamping(drag_);
}

float Rigidbody2D::mass() const {
    if (body_ && type_ == BodyType::Dynamic) return body_->GetMass();
    if (!autoMass_) return mass_;
    // Static and kinematic bodies have no mass in the simulation; report what they would weigh.
    float m = 0.0f;
    if (body_)
        for (const b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext()) {
            // Density times area: a 2 by 3 box at density 0.5 adds 3.
            b2MassData md;
            f->GetMassData(&md);
            m += md.mass;
        }
    return m;
}

void Rigidbody2D::SetMass(float mass) {
    if (!Finite(mass) || mass <= 0.0f) {
        Log::Error("Rigidbody2D.SetMass on '" + gameObject().name() +
                   "': mass must be positive, ignored");
        return;
    }
    mass_ = mass;
    autoMass_ = false;
    if (world_) world_->RefreshMass(*this);
}

void Rigidbody2D::SetUseAutoMass(bool autoMass) {
    autoMass_ = autoMass;
    if (world_) world_->RefreshMass(*this);
}

void Rigidbody2D::SetFreezeRotation(bool freeze) {
    freezeRotation_ = freeze;
    if (!body_) return;
    body_->SetFixedRotation(freeze);  // resets the mass data
    world_->RefreshMass(*this);
}

void Rigidbody2D::SetSimulated(bool simulated) {
    simulated_ = simulated;
    if (body_) body_->SetEnabled(simulated);
}

}  // namespace eng
