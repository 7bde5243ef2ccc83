#pragma once
// The scene: every live object, object templates, deferred destruction and the per-frame
// callbacks of components.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"

namespace eng {

// An object template ("prefab"): a named factory that builds a copy of an object tree.
struct Template {
    std::string name;
    // The root's own transform; Instantiate with an explicit position/rotation overrides it.
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;  // a template saved inactive wakes only when activated
    std::function<void(GameObject& root)> build;
};

class TemplateLibrary {
public:
    void Register(Template t);
    const Template* Find(std::string_view name) const;
    bool Contains(std::string_view name) const { return Find(name) != nullptr; }
    std::vector<std::string> Names() const;
    void Clear() { templates_.clear(); }

private:
    std::map<std::string, Template, std::less<>> templates_;
};

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);

    // Templates by name; the library is shared by every scene load.
    void SetTemplates(TemplateLibrary* lib) { templates_ = lib; }
    TemplateLibrary* Templates() const { return templates_; }
    // By template name; logs an error and returns null for an unknown name.
    GameObject* Instantiate(std::string_view templateName, const glm::vec3& position,
                            const glm::quat& rotation, GameObject* parent = nullptr);
    GameObject* Instantiate(std::string_view templateName, GameObject* parent = nullptr);

    // A copy of the template at a world position and rotation under `parent` (may be null).
    GameObject* Instantiate(const Template& t, const glm::vec3& position, const glm::quat& rotation,
                            GameObject* parent = nullptr);
    // A copy with the template's own transform, local to `parent`.
    GameObject* Instantiate(const Template& t, GameObject* parent = nullptr);

    // Marks for destruction at the end of this frame (or after `delaySeconds` of game time).
    void Destroy(GameObject* obj, float delaySeconds = 0.0f);
    void Destroy(Component* c);
    // Destroys every object now (scene reload, shutdown).
    void Clear();

    std::vector<GameObject*> Roots() const;
    size_t ObjectCount() const { return objects_.size(); }
    GameObject* Find(std::string_view name) const;  // first active object of that name
    template <typename T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (const auto& o : objects_) {
            if (!includeInactive && !o->activeInHierarchy()) continue;
            if (auto* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    template <typename T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const auto& o : objects_) {
            if (!includeInactive && !o->activeInHierarchy()) continue;
            for (T* t : o->GetComponents<T>()) out.push_back(t);
        }
        return out;
    }

    // Frame phases, called by the engine in its frame order.
    void RunStarts();
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();
    void RunDestroys();
    void RunApplicationQuit();

    // Objects run their callbacks in creation order.
    template <typename F>
    void ForEachActiveComponent(F&& f);

private:
    friend class GameObject;
    // The components of one frame pass (those whose class overrides its callback), in the order
    // a walk over every object and its components would meet them. A destroyed component leaves
    // a hole (null) until the next pass compacts the list.
    struct PassEntry {
        std::uint64_t object;
        std::uint64_t component;
        Component* c;
        bool operator<(const PassEntry& o) const {
            return object != o.object ? object < o.object : component < o.component;
        }
    };
    struct PassList {
        std::vector<PassEntry> entries;
        std::vector<PassEntry> added;  // registered since the last pass began
        size_t holes = 0;
    };
    static constexpr int kPassCount = 3;
    void Register(Component& c);
    void Unregister(Component& c);
    PassList& PrepareList(int pass);
    template <typename F>
    void RunPass(int pass, F&& f);
    void DestroyNow(GameObject* obj);
    GameObject* Build(const Template& t, GameObject* root);
    void CollectSubtree(GameObject* obj, std::vector<GameObject*>& out);

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Handle<GameObject>> pendingObjects_;
    struct Delayed {
        Handle<GameObject> obj;
        double at;
    };
    std::vector<Delayed> delayed_;
    std::vector<Handle<Component>> pendingComponents_;
    TemplateLibrary* templates_ = nullptr;
    bool clearing_ = false;
    std::uint64_t nextObjectOrder_ = 0;
    std::uint64_t nextComponentOrder_ = 0;
    PassList passes_[kPassCount];
    std::uint64_t startsCheckedEpoch_ = 0;  // GameObject::startableEpoch_ at the last walk
};

template <typename F>
void Scene::ForEachActiveComponent(F&& f) {
    for (size_t i = 0; i < objects_.size(); ++i) {
        GameObject* o = objects_[i].get();
        if (!o->activeInHierarchy()) continue;
        for (size_t k = 0; k < o->components_.size(); ++k) {
            Component* c = o->components_[k].get();
            if (!c->enabled_ || !c->started_ || c->destroyRequested_) continue;
            f(*c);
            if (!o->activeInHierarchy()) break;
        }
    }
}

template <typename F>
void Scene::RunPass(int pass, F&& f) {
    PassList& list = PrepareList(pass);
    // Components registered during the pass wait for the next one: they have not started yet,
    // so the pass would skip them anyway.
    for (size_t i = 0; i < list.entries.size(); ++i) {
        Component* c = list.entries[i].c;
        if (!c || !c->enabled_ || !c->started_ || c->destroyRequested_) continue;
        if (!c->owner_->activeInHierarchy()) continue;
        f(*c);
    }
}

}  // namespace eng
