#pragma once
// Scene objects and their components.
//
// Lifecycle of a component: Awake (when added to an active object, or at its first activation)
// -> OnEnable -> Start (before its first Update) -> Update / FixedUpdate / LateUpdate ->
// OnDisable -> OnDestroy. Destroy is deferred to the end of the frame; handles read empty after.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"

namespace eng {

class GameObject;
class Scene;
class Component;
class RectTransform;

// Which of the per-frame callbacks a component class overrides: the frame visits a component
// only in the passes it has code for.
namespace frame_pass {
inline constexpr std::uint8_t kFixedUpdate = 1;
inline constexpr std::uint8_t kUpdate = 2;
inline constexpr std::uint8_t kLateUpdate = 4;

template <typename T>
constexpr std::uint8_t Of() {
    std::uint8_t m = 0;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>)
        m |= kFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= kUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>)
        m |= kLateUpdate;
    return m;
}
}  // namespace frame_pass

class Component {
public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    Scene& scene() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool IsDestroyed() const { return destroyRequested_; }

    template <typename T>
    T* GetComponent() const;

    // Timed routines owned by this component: they end with it.
    RoutineHandle StartRoutine(Routine routine, std::string name = {});
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

    std::weak_ptr<void> LifeToken() const { return life_.Token(); }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}
    // Physics contacts; `other` is the object of the other collider.
    virtual void OnTriggerEnter2D(GameObject& /*other*/) {}
    virtual void OnTriggerExit2D(GameObject& /*other*/) {}
    virtual void OnCollisionEnter2D(GameObject& /*other*/) {}
    virtual void OnCollisionExit2D(GameObject& /*other*/) {}

private:
    friend class GameObject;
    friend class Scene;
    GameObject* owner_ = nullptr;
    Lifetime life_;
    std::uint64_t order_ = 0;  // creation order among the components of the scene
    std::uint8_t passes_ = 0;  // frame_pass bits
    bool enabled_ = true;
    bool awoken_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not
    bool started_ = false;
    bool destroyRequested_ = false;
};

class GameObject {
public:
    GameObject(Scene& scene, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    bool activeSelf() const { return activeSelf_; }
    // Remembered until the next change of activity, parent or build anywhere: the frame asks it
    // for every component, and walking up each time was a large share of a frame.
    bool activeInHierarchy() const {
        return activeEpoch_ == hierarchyEpoch_ ? activeCached_ : FindActiveInHierarchy();
    }
    // What may change an object's activity in the hierarchy calls this.
    static void HierarchyChanged() { ++hierarchyEpoch_; }
    void SetActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene& scene() const { return scene_; }
    GameObject* Parent() const;
    bool IsDestroyed() const { return destroyRequested_; }
    std::weak_ptr<void> LifeToken() const { return life_.Token(); }

    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c), frame_pass::Of<T>(), std::is_base_of_v<RectTransform, T>);
        return raw;
    }

    template <typename T>
    T* GetComponent() const {
        if constexpr (std::is_same_v<T, RectTransform>) {
            // The layout asks every interface object for it every frame: remembered.
            if (!rect_) return nullptr;
            if (!rect_->destroyRequested_) return static_cast<T*>(rect_);
        }
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyRequested_) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyRequested_) out.push_back(t);
        return out;
    }
    // Depth first, this object included.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (Transform* child : transform_.Children())
            if (auto* t = child->gameObject().template GetComponentInChildren<T>(includeInactive))
                return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <typename T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->Parent())
            if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
    // Changes whenever a component is added or removed: for lookups kept between frames.
    std::uint64_t ComponentsVersion() const { return componentsVersion_; }

    // A new child object (world position of the parent, identity local transform).
    GameObject* AddChild(std::string name);
    // A descendant by a slash-separated path of names ("Panel/Title"), or null.
    GameObject* FindChild(std::string_view path) const;

private:
    friend class Scene;
    friend class Component;
    friend class Transform;
    template <typename T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (T* t : GetComponents<T>()) out.push_back(t);
        for (Transform* child : transform_.Children())
            child->gameObject().template CollectInChildren<T>(out, includeInactive);
    }
    bool FindActiveInHierarchy() const;
    void Attach(std::unique_ptr<Component> c, std::uint8_t passes, bool isRect);
    void EraseComponent(Component& c);  // a destroyed one, at the end of the frame
    void PropagateActivation(bool nowActive);
    void Activate(Component& c);
    void Deactivate(Component& c);

    Scene& scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool building_ = false;  // under construction from a template: counts as inactive
    mutable bool activeCached_ = false;
    mutable std::uint64_t activeEpoch_ = 0;  // the epoch activeCached_ holds for
    static inline std::uint64_t hierarchyEpoch_ = 1;
    // Bumped whenever a component may have become ready to start (awoken, enabled, moved under
    // an active parent): the frame looks for components to start only after a change.
    static inline std::uint64_t startableEpoch_ = 1;
    std::uint64_t order_ = 0;  // creation order in the scene
    std::uint64_t componentsVersion_ = 0;
    Component* rect_ = nullptr;  // the first RectTransform among the components
    bool destroyRequested_ = false;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    Lifetime life_;
};

template <typename T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}

}  // namespace eng
