/*
 * Runs Box2D behind the engine's bodies and colliders, which are held by plain pointers from
 * registering to unregistering. A fixed step copies moved transforms in, steps Box2D, looks for
 * overlaps Box2D does not report, copies body poses out and delivers contact events. Contacts
 * found by either route end up in Count(), which only keeps numbers per pair of objects; Deliver()
 * later turns the changes into component callbacks. Reconcile() keeps the shapes right by
 * comparing the wanted body and placement with the built ones and rebuilding on a difference.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include <box2d/box2d.h>
#include <glm/common.hpp>

#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Box2DConvert.h"
#include "engine/physics/Pose2D.h"
#include "engine/physics/Rigidbody2D.h"

// Box2D times every step, its islands and its collision pass with gettimeofday, only to fill
// b2World::GetProfile(), which the game never reads; that was a tenth of a headless frame. On
// ELF systems a definition in the program takes the place of the shared library's, so these
// no-op timers stand in for Box2D's (a static Box2D takes them instead of its own as well).
// The profile then reads zero; nothing else in Box2D uses the timer.
#if defined(__ELF__)
b2Timer::b2Timer() {}
void b2Timer::Reset() {}
float b2Timer::GetMilliseconds() const {
    return 0.0f;
}
#endif

namespace eng {
namespace {

using detail::Finite;
using detail::Pose2D;
using detail::PoseOf;

constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
// Below this a shape is degenerate for the physics engine (and would trip its asserts).
constexpr float kMinExtent = 1e-3f;

using detail::ToB2;

b2Vec2 ToB2(const glm::vec2& v) {
    return {v.x, v.y};
}

glm::vec2 Rotate(const glm::vec2& v, float a) {
    float c = std::cos(a), s = std::sin(a);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}

// The tolerance grows with the values: about 1e-5 near zero, about 0.002 around 100. Rounding in
// Place() thus does not cause a rebuild at every step.
bool Near(float a, float b) {
    return std::fabs(a - b) <= 1e-5f * (1.0f + std::fabs(a) + std::fabs(b));
}

// Build() stores the collider's address in the fixture. It stays valid because a collider's
// destructor detaches the fixture first.
Collider2D* ColliderOf(b2Fixture* f) {
    return reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
}

// Compares ownership and not pointers, so two handles to one object still match after that object
// has died.
bool SameObject(const Handle<GameObject>& a, const Handle<GameObject>& b) {
    return !a.Token().owner_before(b.Token()) && !b.Token().owner_before(a.Token());
}

struct QueryAll final : b2QueryCallback {
    std::vector<b2Fixture*> found;
    bool ReportFixture(b2Fixture* f) override {
        found.push_back(f);
        return true;
    }
};

}  // namespace

// Holds the Box2D world and the contact bookkeeping. It is also the contact listener, so its
// contact methods run in the middle of Box2D's work, where bodies and fixtures must not be created
// or destroyed.
struct PhysicsWorld::Impl final : b2ContactListener {
    // Contacts are counted per pair of objects (and kind), so that several touching collider
    // pairs of the same two objects make one enter and one exit.
    struct PairKey {
        std::weak_ptr<void> a, b;  // the objects' life tokens, in owner order
        bool trigger;
    };
    struct PairLess {
        // Ordering by owner works for expired tokens too, so a dead object's pair can still be
        // found and counted down.
        bool operator()(const PairKey& x, const PairKey& y) const {
            if (x.trigger != y.trigger) return x.trigger < y.trigger;
            if (x.a.owner_before(y.a)) return true;
            if (y.a.owner_before(x.a)) return false;
            return x.b.owner_before(y.b);
        }
    };
    struct PairState {
        Handle<GameObject> first, second;  // in the order the pair was first seen
        int count = 0;                     // touching collider pairs
        bool reported = false;             // touching as far as components were told
        bool queued = false;
    };
    // Keeps handles, so that an overlap can be counted down after its colliders are gone.
    struct Overlap {
        Handle<GameObject> a, b;
        bool trigger;
    };
    struct Event {
        Handle<GameObject> a, b;
        bool trigger;
        bool begin;
    };
    using FixturePair = std::pair<std::uint64_t, std::uint64_t>;

    explicit Impl(PhysicsWorld& owner) : self(owner), world(b2Vec2(0.0f, -9.81f)) {
        world.SetContactListener(this);
        // A sleeping body misses a static or kinematic collider moved onto it; the game has few.
        world.SetAllowSleeping(false);
    }

    // Called inside the step and while fixtures are destroyed: only counts, never calls out.
    void BeginContact(b2Contact* c) override { OnContact(c, +1); }
    void EndContact(b2Contact* c) override { OnContact(c, -1); }

    void OnContact(b2Contact* contact, int delta) {
        b2Fixture* fa = contact->GetFixtureA();
        b2Fixture* fb = contact->GetFixtureB();
        Collider2D* a = ColliderOf(fa);
        Collider2D* b = ColliderOf(fb);
        if (!a || !b) return;
        // A fixture's sensor flag is set only when it is built, so the begin and the end of a
        // contact are counted under the same kind.
        Count(a->owner_, b->owner_, fa->IsSensor() || fb->IsSensor(), delta);
    }

    void Count(const Handle<GameObject>& a, const Handle<GameObject>& b, bool trigger, int delta) {
        if (SameObject(a, b)) return;
        PairKey key{a.Token(), b.Token(), trigger};
        // Sorting the key makes A touching B and B touching A one entry.
        if (key.b.owner_before(key.a)) std::swap(key.a, key.b);
        auto it = pairs.find(key);
        if (it == pairs.end()) {
            // An end without an entry, as after SceneCleared(), is ignored, and a dead object
            // opens no new pair.
            if (delta <= 0 || !a || !b) return;
            it = pairs.emplace(key, PairState{a, b}).first;
        }
        PairState& st = it->second;
        // Two colliders of one object resting on the same floor count 2; when one lifts off the
        // count is 1, still touching, so no exit is reported.
        st.count = std::max(0, st.count + delta);
        if (!st.queued) {
            st.queued = true;
            changed.push_back(key);
        }
    }

    // Starts at the collider's own object and climbs, so the closest body wins. A Rigidbody2D with
    // no body in this world is passed over, which lets Unregister() move colliders on to an
    // ancestor.
    Rigidbody2D* NearestBody(const Collider2D& c) const {
        for (const GameObject* o = &c.gameObject(); o; o = o->Parent())
            for (const auto& comp : o->Components())
                if (auto* rb = dynamic_cast<Rigidbody2D*>(comp.get());
                    rb && rb->body_ && rb->world_ == &self)
                    return rb;
        return nullptr;
    }

    // The collider's shape in the frame of the host object's body.
    static Collider2D::Placement Place(const Collider2D& c, const GameObject& host) {
        const Transform& ct = c.transform();
        const Transform& ht = host.transform();
        glm::mat4 m(1.0f);
        // Stops short of the host, so m maps the collider's local space into the host's; for a
        // collider on the host itself it stays the identity.
        for (const Transform* t = &ct; t && t != &ht; t = t->Parent()) m = t->LocalMatrix() * m;
        glm::vec3 inHost = glm::vec3(m * glm::vec4(c.offset_, 0.0f, 1.0f));
        // The host's scale and rotation are applied, then the flat rotation is taken off again,
        // because a Box2D body has an angle but no scale. For a host scaled by 2 and turned 90
        // degrees, with a child at local (1, 0) and no offset, inHost is (1, 0), rel is (0, 2) and
        // the centre is (2, 0).
        glm::vec3 rel = ht.Rotation() * (ht.LossyScale() * inHost);
        float hostAngle = detail::AngleOf(ht.Rotation());
        glm::vec3 s = ct.LossyScale();

        Collider2D::Placement p;
        p.center = Rotate(glm::vec2(rel), -hostAngle);
        p.angle = detail::WrapAngle(detail::AngleOf(ct.Rotation()) - hostAngle);
        bool ok = Finite(p.center) && Finite(p.angle);
        if (c.shape_ == Collider2D::Shape::Box) {
            // The absolute value copes with mirrored objects: size (2, 1) at scale (-3, 1) gives
            // half extents (3, 0.5).
            p.half = glm::abs(c.size_ * glm::vec2(s)) * 0.5f;
            ok = ok && Finite(p.half) && p.half.x >= kMinExtent && p.half.y >= kMinExtent;
        } else {
            p.radius = std::fabs(c.radius_) * std::max(std::fabs(s.x), std::fabs(s.y));
            ok = ok && Finite(p.radius) && p.radius >= kMinExtent;
        }
        p.valid = ok;
        return p;
    }

    static bool Same(const Collider2D::Placement& a, const Collider2D::Placement& b) {
        if (a.valid != b.valid) return false;
        // Two unusable placements count as equal, or a collider of zero size would be rebuilt at
        // every step.
        if (!a.valid) return true;
        return Near(a.center.x, b.center.x) && Near(a.center.y, b.center.y) &&
               Near(a.angle, b.angle) && Near(a.half.x, b.half.x) && Near(a.half.y, b.half.y) &&
               Near(a.radius, b.radius);
    }

    void Detach(Collider2D& c) {
        b2Fixture* f = c.fixture_;
        b2Body* internal = c.internalBody_;
        Rigidbody2D* host = c.host_;
        // The fields are emptied before anything is destroyed, so code reached from the calls
        // below finds no pointer to a fixture or body that is going away.
        c.fixture_ = nullptr;
        c.internalBody_ = nullptr;
        c.host_ = nullptr;
        c.built_ = false;
        // Touching contacts end here: EndContact counts them down.
        if (internal) {
            world.DestroyBody(internal);
        } else if (f) {
            f->GetBody()->DestroyFixture(f);
            if (host && host->body_) self.RefreshMass(*host);
        }
    }

    void Build(Collider2D& c, Rigidbody2D* host, const Collider2D::Placement& p) {
        // Expects a detached collider. built_ is set even when no shape results, so Reconcile()
        // leaves it alone until its placement or body changes.
        c.built_ = true;
        c.host_ = host;
        c.placement_ = p;
        if (!p.valid) return;  // rebuilt once its size or scale changes
        b2Body* body = nullptr;
        if (host) {
            body = host->body_;
        } else {
            Pose2D pose = PoseOf(c.transform());
            if (!Finite(pose)) {
                c.built_ = false;  // tried again at the next step
                return;
            }
            b2BodyDef bd;
            // Kinematic, so neither gravity nor collisions move it; SyncIn() does, after the
            // transform.
            bd.type = b2_kinematicBody;
            bd.position = ToB2(pose.pos);
            bd.angle = pose.angle;
            body = world.CreateBody(&bd);
            c.internalBody_ = body;
            c.lastPos_ = pose.pos;
            c.lastAngle_ = pose.angle;
        }
        b2PolygonShape box;
        b2CircleShape circle;
        b2FixtureDef fd;
        if (c.shape_ == Collider2D::Shape::Box) {
            box.SetAsBox(p.half.x, p.half.y, ToB2(p.center), p.angle);
            fd.shape = &box;
        } else {
            circle.m_p = ToB2(p.center);
            circle.m_radius = p.radius;
            fd.shape = &circle;
        }
        fd.density = c.density_;
        fd.friction = c.friction_;
        fd.restitution = c.bounciness_;
        fd.isSensor = c.trigger_;
        fd.userData.pointer = reinterpret_cast<std::uintptr_t>(&c);
        c.fixture_ = body->CreateFixture(&fd);
        // Numbers are not reused, so a rebuilt fixture counts as a new one in the overlap map even
        // if Box2D hands out the same address.
        c.fixtureId_ = ++nextFixtureId;
        if (host) self.RefreshMass(*host);
        body->SetAwake(true);
    }

    // Puts the collider on the body it belongs to now, in its current size and place.
    void Reconcile(Collider2D& c) {
        if (c.world_ != &self) return;
        Rigidbody2D* want = NearestBody(c);
        Collider2D::Placement p = Place(c, want ? want->gameObject() : c.gameObject());
        // The usual way out, as SyncIn() calls this for each collider at every step. Density,
        // friction, bounciness and the trigger flag are not compared; Rebuild() covers those.
        if (c.built_ && want == c.host_ && Same(p, c.placement_)) return;
        Detach(c);
        Build(c, want, p);
    }

    void SyncIn() {
        for (size_t i = 0; i < bodies.size(); ++i) {
            Rigidbody2D& rb = *bodies[i];
            if (!rb.body_) continue;
            Pose2D p = PoseOf(rb.transform());
            if (!Finite(p)) continue;
            // The last pose is the one from the previous sync, so a difference means that
            // something moved the object since. Comparing exactly works because SyncOut() stores
            // what it reads back.
            if (p.pos != rb.lastPos_ || p.angle != rb.lastAngle_) {
                rb.body_->SetTransform(ToB2(p.pos), p.angle);
                rb.body_->SetAwake(true);
                rb.lastPos_ = p.pos;
                rb.lastAngle_ = p.angle;
            }
        }
        for (size_t i = 0; i < colliders.size(); ++i) {
            Collider2D& c = *colliders[i];
            // Comes before the pose check, since it may replace or drop internalBody_.
            Reconcile(c);
            if (!c.internalBody_) continue;
            Pose2D p = PoseOf(c.transform());
            if (!Finite(p)) continue;
            if (p.pos != c.lastPos_ || p.angle != c.lastAngle_) {
                c.internalBody_->SetTransform(ToB2(p.pos), p.angle);
                c.internalBody_->SetAwake(true);
                c.lastPos_ = p.pos;
                c.lastAngle_ = p.angle;
            }
        }
    }

    void SyncOut() {
        for (size_t i = 0; i < bodies.size(); ++i) {
            Rigidbody2D& rb = *bodies[i];
            if (!rb.body_ || rb.type_ == BodyType::Static || !rb.body_->IsEnabled()) continue;
            Transform& t = rb.transform();
            const b2Vec2& bp = rb.body_->GetPosition();
            t.SetPosition(glm::vec3(bp.x, bp.y, t.Position().z));
            if (!rb.freezeRotation_) {
                float d = detail::WrapAngle(rb.body_->GetAngle() - detail::AngleOf(t.Rotation()));
                if (std::fabs(d) > 1e-6f) detail::SetAngle(t, rb.body_->GetAngle());
            }
            // Read back from the transform, not taken from Box2D: going through a parent can round
            // the pose, and SyncIn() would take that for a move and reset the body at every step.
            Pose2D after = PoseOf(t);
            rb.lastPos_ = after.pos;
            rb.lastAngle_ = after.angle;
        }
    }

    // Box2D never pairs two bodies of which none is dynamic; find those overlaps here.
    void FindStaticOverlaps() {
        std::map<FixturePair, Overlap> now;
        for (size_t i = 0; i < colliders.size(); ++i) {
            Collider2D* c = colliders[i];
            b2Fixture* fa = c->fixture_;
            if (!fa) continue;
            b2Body* ba = fa->GetBody();
            // A disabled body has no entry in Box2D's broad phase, so GetAABB() would have nothing
            // to give.
            if (ba->GetType() == b2_dynamicBody || !ba->IsEnabled()) continue;
            bool kinematicBody = ba->GetType() == b2_kinematicBody && !c->internalBody_;
            // Only triggers and kinematic rigidbodies start a search, so two solid pieces of
            // scenery never make a pair.
            if (!fa->IsSensor() && !kinematicBody) continue;
            QueryAll q;
            // The boxes only narrow down the candidates; b2TestOverlap() below checks the true
            // shapes.
            world.QueryAABB(&q, fa->GetAABB(0));
            for (b2Fixture* fb : q.found) {
                b2Body* bb = fb->GetBody();
                if (bb == ba || bb->GetType() == b2_dynamicBody) continue;
                Collider2D* d = ColliderOf(fb);
                if (!d || d == c || SameObject(c->owner_, d->owner_)) continue;
                // Smaller id first, so a pair found from both sides has one key.
                FixturePair key{std::min(c->fixtureId_, d->fixtureId_),
                                std::max(c->fixtureId_, d->fixtureId_)};
                if (now.count(key)) continue;
                if (!b2TestOverlap(fa->GetShape(), 0, fb->GetShape(), 0, ba->GetTransform(),
                                   bb->GetTransform()))
                    continue;
                now.emplace(key, Overlap{c->owner_, d->owner_, fa->IsSensor() || fb->IsSensor()});
            }
        }
        auto oi = overlaps.begin();
        auto ni = now.begin();
        // Walks both sorted maps together: a key only in the old one has ended, one only in the
        // new one has begun, and one in both is left alone. Old {(1,2), (1,3)} and new {(1,3),
        // (2,4)} give -1 for (1,2), nothing for (1,3) and +1 for (2,4).
        while (oi != overlaps.end() || ni != now.end()) {
            if (ni == now.end() || (oi != overlaps.end() && oi->first < ni->first)) {
                Count(oi->second.a, oi->second.b, oi->second.trigger, -1);
                ++oi;
            } else if (oi == overlaps.end() || ni->first < oi->first) {
                Count(ni->second.a, ni->second.b, ni->second.trigger, +1);
                ++ni;
            } else {
                ++oi;
                ++ni;
            }
        }
        overlaps = std::move(now);
    }

    static void Send(const Handle<GameObject>& to, const Handle<GameObject>& other, bool trigger,
                     bool begin) {
        // Callbacks may destroy, deactivate or add anything: check again before every call.
        for (size_t i = 0;; ++i) {
            // Looked up anew each time round, so an object destroyed by a callback ends the loop.
            // The index stands in for an iterator, which a component added by a callback could
            // invalidate.
            GameObject* s = to.Get();
            GameObject* o = other.Get();
            if (!s || !o || s->IsDestroyed() || !s->activeInHierarchy()) return;
            if (i >= s->Components().size()) return;
            Component* c = s->Components()[i].get();
            if (!c->enabled() || c->IsDestroyed()) continue;
            if (trigger)
                begin ? c->OnTriggerEnter2D(*o) : c->OnTriggerExit2D(*o);
            else
                begin ? c->OnCollisionEnter2D(*o) : c->OnCollisionExit2D(*o);
        }
    }

    // A pair that stopped and started touching between two deliveries (a shape rebuilt, a body
    // re-homed) reports nothing.
    void Deliver() {
        // The list is taken over first, so changes caused by callbacks, such as the ended contacts
        // of a destroyed collider, queue up for the next delivery.
        std::vector<PairKey> keys = std::move(changed);
        changed.clear();
        // Events are gathered before any callback runs, because callbacks can change pairs while
        // the loop below is reading it.
        std::vector<Event> events;
        for (const PairKey& key : keys) {
            auto it = pairs.find(key);
            if (it == pairs.end()) continue;
            PairState& st = it->second;
            st.queued = false;
            bool touching = st.count > 0;
            if (touching != st.reported) {
                st.reported = touching;
                events.push_back({st.first, st.second, key.trigger, touching});
            }
            if (!touching) pairs.erase(it);
        }
        for (const Event& e : events) {
            Send(e.a, e.b, e.trigger, e.begin);
            Send(e.b, e.a, e.trigger, e.begin);
        }
    }

    PhysicsWorld& self;
    b2World world;
    std::vector<Rigidbody2D*> bodies;
    std::vector<Collider2D*> colliders;
    std::map<PairKey, PairState, PairLess> pairs;
    std::vector<PairKey> changed;
    std::map<FixturePair, Overlap> overlaps;
    std::uint64_t nextFixtureId = 0;
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>(*this)), previous_(current_) {
    current_ = this;
    // Bodies and colliders enabled before the world existed join it now.
    if (Engine* engine = Engine::Current()) {
        Scene& scene = engine->GetScene();
        for (Rigidbody2D* rb : scene.FindObjectsOfType<Rigidbody2D>())
            if (rb->isActiveAndEnabled() && !rb->world_) Register(*rb);
        for (Collider2D* c : scene.FindObjectsOfType<Collider2D>())
            if (c->isActiveAndEnabled() && !c->world_) Register(*c);
    }
}

PhysicsWorld::~PhysicsWorld() {
    // Links are cut before the simulation goes, so bodies and colliders that outlive the world
    // find world_ null and do not call back into it.
    Forget();
    impl_.reset();
    if (current_ == this) current_ = previous_;
}

void PhysicsWorld::Forget() {
    for (Rigidbody2D* rb : impl_->bodies) {
        if (rb->body_) {
            b2Vec2 v = rb->body_->GetLinearVelocity();
            rb->velocity_ = {v.x, v.y};
        }
        rb->body_ = nullptr;
        rb->world_ = nullptr;
    }
    for (Collider2D* c : impl_->colliders) {
        c->fixture_ = nullptr;
        c->internalBody_ = nullptr;
        c->host_ = nullptr;
        c->built_ = false;
        c->world_ = nullptr;
    }
    impl_->bodies.clear();
    impl_->colliders.clear();
}

glm::vec2 PhysicsWorld::gravity() const {
    b2Vec2 g = impl_->world.GetGravity();
    return {g.x, g.y};
}

void PhysicsWorld::SetGravity(const glm::vec2& gravity) {
    if (!Finite(gravity)) {
        Log::Error("PhysicsWorld: gravity must be finite");
        return;
    }
    impl_->world.SetGravity(ToB2(gravity));
}

std::size_t PhysicsWorld::BodyCount() const {
    // Counts the internal bodies of colliders without a Rigidbody2D as well.
    return static_cast<std::size_t>(impl_->world.GetBodyCount());
}

void PhysicsWorld::FixedStep(float dt) {
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    impl_->SyncIn();
    impl_->world.Step(dt, kVelocityIterations, kPositionIterations);
    impl_->FindStaticOverlaps();
    impl_->SyncOut();
    // Comes last, when Box2D is no longer stepping and the transforms are up to date, since
    // callbacks may destroy bodies or read positions.
    impl_->Deliver();
}

void PhysicsWorld::SceneCleared() {
    // No exit events are sent for the forgotten pairs; an end that arrives later finds no entry
    // and changes nothing.
    impl_->pairs.clear();
    impl_->changed.clear();
    impl_->overlaps.clear();
}

void PhysicsWorld::Register(Rigidbody2D& rb) {
    if (rb.world_) return;
    Pose2D pose = PoseOf(rb.transform());
    if (!Finite(pose)) {
        Log::Error("Rigidbody2D on '" + rb.gameObject().name() + "': position is not finite");
        pose = {};
    }
    b2BodyDef bd;
    bd.type = ToB2(rb.type_);
    bd.position = ToB2(pose.pos);
    bd.angle = pose.angle;
    if (rb.type_ != BodyType::Static) {
        bd.linearVelocity = ToB2(rb.velocity_);
        // The component keeps degrees, Box2D wants radians.
        bd.angularVelocity = rb.freezeRotation_ ? 0.0f : glm::radians(rb.angularVelocity_);
    }
    bd.linearDamping = rb.drag_;
    bd.gravityScale = rb.gravityScale_;
    bd.fixedRotation = rb.freezeRotation_;
    bd.enabled = rb.simulated_;
    rb.body_ = impl_->world.CreateBody(&bd);
    // body_ and world_ must both be set before the colliders are reconciled below, as
    // NearestBody() passes over a body without them.
    rb.world_ = this;
    rb.lastPos_ = pose.pos;
    rb.lastAngle_ = pose.angle;
    impl_->bodies.push_back(&rb);
    // Colliders already there (a projectile given a body after its hit) move onto it.
    for (size_t i = 0; i < impl_->colliders.size(); ++i) impl_->Reconcile(*impl_->colliders[i]);
    // Needed even when no collider moved over, as a body without shapes still has to get its mass.
    RefreshMass(rb);
}

void PhysicsWorld::Unregister(Rigidbody2D& rb, bool rehome) {
    if (rb.world_ != this) return;
    if (rb.body_) {
        // Saved before the body is destroyed, so that registering again resumes the motion.
        b2Vec2 v = rb.body_->GetLinearVelocity();
        rb.velocity_ = {v.x, v.y};
        rb.angularVelocity_ = glm::degrees(rb.body_->GetAngularVelocity());
    }
    std::vector<Collider2D*> moved;
    for (Collider2D* c : impl_->colliders) {
        if (c->host_ != &rb) continue;
        // Detached while the body still exists; DestroyBody() frees the fixtures and would leave
        // the colliders with stale pointers.
        impl_->Detach(*c);
        moved.push_back(c);
    }
    if (rb.body_) impl_->world.DestroyBody(rb.body_);
    rb.body_ = nullptr;
    rb.world_ = nullptr;
    std::erase(impl_->bodies, &rb);
    // Without rehoming the colliders stay registered but have no shape; the next SyncIn() builds
    // those still registered.
    if (!rehome) return;
    for (Collider2D* c : moved) {
        const GameObject& o = c->gameObject();
        if (o.activeInHierarchy() && !o.IsDestroyed()) impl_->Reconcile(*c);
    }
}

void PhysicsWorld::Register(Collider2D& c) {
    if (c.world_) return;
    c.world_ = this;
    c.owner_ = &c.gameObject();
    impl_->colliders.push_back(&c);
    impl_->Reconcile(c);
}

void PhysicsWorld::Unregister(Collider2D& c) {
    if (c.world_ != this) return;
    impl_->Detach(c);
    std::erase(impl_->colliders, &c);
    c.world_ = nullptr;
}

void PhysicsWorld::Rebuild(Collider2D& c) {
    if (c.world_ != this) return;
    // Detaching clears built_, which forces Reconcile() to build. Otherwise a change of only
    // friction or the trigger flag would be skipped, as the placement stays the same.
    impl_->Detach(c);
    impl_->Reconcile(c);
}

void PhysicsWorld::RefreshMass(Rigidbody2D& rb) {
    if (!rb.body_ || rb.type_ != BodyType::Dynamic) return;
    // Works out mass, centre and inertia from the fixtures again, replacing what an earlier
    // SetMassData() put there.
    rb.body_->ResetMassData();
    b2MassData md;
    rb.body_->GetMassData(&md);
    if (rb.autoMass_) {
        if (md.mass > 0.0f) return;
        // Without dense shapes Box2D leaves it massless: no gravity, no impulse. Weigh 1.
        b2MassData one;
        one.mass = 1.0f;
        one.center = b2Vec2(0.0f, 0.0f);
        one.I = 0.0f;
        rb.body_->SetMassData(&one);
        return;
    }
    // Keep the shape's inertia, scaled to the fixed mass.
    float m = rb.mass_;
    float c2 = b2Dot(md.center, md.center);
    // Box2D gives the inertia about the body's origin; taking off mass times squared distance
    // leaves the part about the centre of mass, which scales with the mass. With mass 2, centre
    // (1, 0) and I = 3, centred is 1; a fixed mass of 4 scales it to 2, and out.I becomes 2 + 4 *
    // 1 = 6.
    float centred = md.I - md.mass * c2;
    b2MassData out;
    out.mass = m;
    out.center = md.center;
    out.I = 0.0f;
    if (md.mass > 0.0f && centred > 0.0f) {
        float scaled = centred * (m / md.mass);
        // Box2D takes m * c2 off again and asserts that something positive is left, so an inertia
        // that would be lost to rounding beside m * c2 is given as zero.
        if (scaled > 1e-6f * (1.0f + m * c2)) out.I = scaled + m * c2;
    }
    rb.body_->SetMassData(&out);
}

}  // namespace eng
