/*
 * Drives component callbacks from two inputs: an object's activity in the hierarchy and a
 * component's own enabled flag. SetActive and Attach lead to Activate or Deactivate, which pair
 * OnEnable with OnDisable through enabledCalled_ and run Awake once through awoken_. Activity is
 * cached per object against one shared epoch, so a change to activeSelf_ must be followed by
 * HierarchyChanged before the next query. Callbacks can re-enter this code, so flags are set
 * before each call and conditions are read again after it.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Scene.h"

namespace eng {

Transform& Component::transform() const { return owner_->transform(); }
Scene& Component::scene() const { return owner_->scene(); }

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyRequested_ && owner_->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (enabled) ++GameObject::startableEpoch_;
    // While the component is not awoken or its object is inactive, only the flag changes; Activate
    // reads it later and calls OnEnable then.
    if (!awoken_ || destroyRequested_ || !owner_->activeInHierarchy()) return;
    if (enabled && !enabledCalled_) {
        enabledCalled_ = true;
        OnEnable();
    } else if (!enabled && enabledCalled_) {
        enabledCalled_ = false;
        OnDisable();
    }
}

RoutineHandle Component::StartRoutine(Routine routine, std::string name) {
    auto* sched = RoutineScheduler::Current();
    if (!sched) {
        Log::Error("StartRoutine: no routine scheduler is running");
        return {};
    }
    if (destroyRequested_) return {};
    if (!owner_->activeInHierarchy()) {
        Log::Warning("Routine " + name + " not started: object '" + owner_->name() +
                     "' is inactive");
        return {};
    }
    return sched->Start(std::move(routine), this, std::move(name));
}

void Component::StopRoutine(const RoutineHandle& handle) {
    if (auto* sched = RoutineScheduler::Current()) sched->Stop(handle);
}

void Component::StopAllRoutines() {
    if (auto* sched = RoutineScheduler::Current()) sched->StopAllOf(this);
}

GameObject::GameObject(Scene& scene, std::string name)
    : scene_(scene), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() {
    // Tokens end before the members are destroyed, so handles to this object and its components
    // already read empty while the component destructors run.
    life_.End();
    for (auto& c : components_) c->life_.End();
}

GameObject* GameObject::Parent() const {
    Transform* p = transform_.Parent();
    return p ? &p->gameObject() : nullptr;
}

// Asking the parent fills the parent's cache too, so in the same epoch a sibling's query stops
// there instead of walking to the root.
bool GameObject::FindActiveInHierarchy() const {
    bool active = activeSelf_ && !building_;
    if (active)
        if (const GameObject* p = Parent()) active = p->activeInHierarchy();
    activeCached_ = active;
    activeEpoch_ = hierarchyEpoch_;
    return active;
}

void GameObject::SetActive(bool active) {
    if (active == activeSelf_) return;
    bool was = activeInHierarchy();
    activeSelf_ = active;
    // Without this, the query below would return the value just cached for `was`.
    HierarchyChanged();
    bool now = activeInHierarchy();
    // Under an inactive parent both values are false and no callback runs; they follow when the
    // parent's own activation reaches this object.
    if (was != now) PropagateActivation(now);
}

void GameObject::Activate(Component& c) {
    if (c.destroyRequested_) return;
    ++startableEpoch_;
    if (!c.awoken_) {
        c.awoken_ = true;
        c.Awake();
    }
    // Awake may have disabled or destroyed the component or deactivated its object, and a
    // SetEnabled inside it may already have called OnEnable, so everything is tested afresh.
    if (c.enabled_ && !c.enabledCalled_ && !c.destroyRequested_ && activeInHierarchy()) {
        c.enabledCalled_ = true;
        c.OnEnable();
    }
}

void GameObject::Deactivate(Component& c) {
    if (c.enabledCalled_) {
        c.enabledCalled_ = false;
        c.OnDisable();
    }
    // Routines of an inactive object end, as they would on a real device when it is hidden.
    c.StopAllRoutines();
}

void GameObject::PropagateActivation(bool nowActive) {
    // Index loops: Awake may add components, callbacks may add children.
    for (size_t i = 0; i < components_.size(); ++i) {
        if (activeInHierarchy() != nowActive) return;  // a callback flipped us back
        if (nowActive)
            Activate(*components_[i]);
        else
            Deactivate(*components_[i]);
    }
    // Copied as handles, since a callback may add, move or destroy children during the loop; a
    // child that has moved elsewhere is skipped by the Parent test.
    std::vector<Handle<GameObject>> children;
    for (Transform* t : transform_.Children()) children.emplace_back(&t->gameObject());
    for (auto& h : children) {
        GameObject* child = h.Get();
        if (!child || !child->activeSelf_ || child->building_) continue;
        if (child->Parent() != this) continue;
        child->PropagateActivation(nowActive);
    }
}

void GameObject::Attach(std::unique_ptr<Component> c, std::uint8_t passes, bool isRect) {
    Component* raw = c.get();
    raw->owner_ = this;
    raw->passes_ = passes;
    components_.push_back(std::move(c));
    ++componentsVersion_;
    if (isRect && !rect_) rect_ = raw;
    scene_.Register(*raw);
    // Comes last because Awake can run inside it and may use the owner, the component list and the
    // scene.
    if (!destroyRequested_ && activeInHierarchy()) Activate(*raw);
}

void GameObject::EraseComponent(Component& c) {
    std::erase_if(components_, [&c](const auto& p) { return p.get() == &c; });
    ++componentsVersion_;
    // The component is gone after the erase, so only its address may be used here.
    if (rect_ != &c) return;
    rect_ = nullptr;
    for (const auto& p : components_)
        if (dynamic_cast<RectTransform*>(p.get())) {
            rect_ = p.get();
            break;
        }
}

GameObject* GameObject::AddChild(std::string name) { return scene_.CreateObject(std::move(name), this); }

// Each step takes the first child with a matching name and does not backtrack: if the first of two
// "Panel" children lacks "Title", "Panel/Title" gives null even when the second has it. An empty
// path returns this object.
GameObject* GameObject::FindChild(std::string_view path) const {
    const GameObject* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (Transform* t : cur->transform_.Children()) {
            if (t->gameObject().name() == part) {
                next = &t->gameObject();
                break;
            }
        }
        if (!next) return nullptr;
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(cur);
}

}  // namespace eng
