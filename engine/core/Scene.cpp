/*
 * Owns the game objects and takes them and their components through building, starting, frame
 * callbacks and removal. Instantiate creates and places a root, then Build runs the template's
 * factory and activates the finished tree. Destroy marks and queues, and RunDestroys later makes
 * the last callbacks and frees the memory; Clear does the same at once for everything. Frame
 * passes walk lists sorted by object and component order, which Register feeds and Unregister
 * punches holes in. Callbacks may create or destroy things during a walk, so the walks use indices
 * and the lists are tidied as a pass begins.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace eng {

void TemplateLibrary::Register(Template t) {
    // The key is copied out first because the template is moved in the same call. A second
    // template of the same name replaces the first.
    std::string key = t.name;
    templates_.insert_or_assign(std::move(key), std::move(t));
}

const Template* TemplateLibrary::Find(std::string_view name) const {
    // Map nodes do not move, so the returned pointer survives later registrations; re-registering
    // the name changes the template it points to.
    auto it = templates_.find(name);
    return it == templates_.end() ? nullptr : &it->second;
}

std::vector<std::string> TemplateLibrary::Names() const {
    std::vector<std::string> out;
    for (const auto& [k, v] : templates_) out.push_back(k);
    return out;
}

Scene::Scene() = default;

Scene::~Scene() { Clear(); }

GameObject* Scene::CreateObject(std::string name, GameObject* parent) {
    objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject* obj = objects_.back().get();
    // Orders rise from 1 with creation, matching the object's place in the list, and passes sort
    // by them.
    obj->order_ = ++nextObjectOrder_;
    if (parent) obj->transform().SetParent(&parent->transform(), false);
    return obj;
}

GameObject* Scene::Build(const Template& t, GameObject* root) {
    root->SetTag(t.tag);
    root->SetLayer(t.layer);
    root->transform().SetLocalScale(t.scale);
    // The flag stays up while the factory adds children and components; activation is propagated
    // once, after the tree is complete.
    root->building_ = true;
    GameObject::HierarchyChanged();
    if (t.build) {
        try {
            t.build(*root);
        } catch (const std::exception& e) {
            Log::Error("Template '" + t.name + "' failed to build: " + e.what());
            root->building_ = false;
            // A half-built tree is switched off and queued like any other, so it stays in the
            // object list until RunDestroys.
            root->activeSelf_ = false;
            GameObject::HierarchyChanged();
            Destroy(root);
            return nullptr;
        }
    }
    root->building_ = false;
    root->activeSelf_ = t.active;
    GameObject::HierarchyChanged();
    if (root->activeInHierarchy()) root->PropagateActivation(true);
    return root;
}

GameObject* Scene::Instantiate(const Template& t, const glm::vec3& position,
                               const glm::quat& rotation, GameObject* parent) {
    GameObject* root = CreateObject(t.name, parent);
    // Position and rotation are set before Build, so the factory already sees the root in its
    // place.
    root->transform().SetPosition(position);
    root->transform().SetRotation(rotation);
    return Build(t, root);
}

GameObject* Scene::Instantiate(const Template& t, GameObject* parent) {
    GameObject* root = CreateObject(t.name, parent);
    root->transform().SetLocalPosition(t.position);
    root->transform().SetLocalRotation(t.rotation);
    return Build(t, root);
}

GameObject* Scene::Instantiate(std::string_view templateName, const glm::vec3& position,
                               const glm::quat& rotation, GameObject* parent) {
    const Template* t = templates_ ? templates_->Find(templateName) : nullptr;
    if (!t) {
        Log::Error("Unknown template '" + std::string(templateName) + "'");
        return nullptr;
    }
    return Instantiate(*t, position, rotation, parent);
}

GameObject* Scene::Instantiate(std::string_view templateName, GameObject* parent) {
    const Template* t = templates_ ? templates_->Find(templateName) : nullptr;
    if (!t) {
        Log::Error("Unknown template '" + std::string(templateName) + "'");
        return nullptr;
    }
    return Instantiate(*t, parent);
}

void Scene::CollectSubtree(GameObject* obj, std::vector<GameObject*>& out) {
    // Parents come before their children, which sets the callback order in DestroyNow.
    out.push_back(obj);
    for (Transform* t : obj->transform().Children()) CollectSubtree(&t->gameObject(), out);
}

void Scene::Destroy(GameObject* obj, float delaySeconds) {
    if (!obj || obj->destroyRequested_) return;
    if (delaySeconds > 0.0f) {
        // The object is not marked yet, so it lives on normally and an immediate Destroy can still
        // overtake the delay.
        delayed_.push_back({Handle<GameObject>(obj), Time::GameTimeExact() + delaySeconds});
        return;
    }
    std::vector<GameObject*> subtree;
    CollectSubtree(obj, subtree);
    for (GameObject* o : subtree) {
        o->destroyRequested_ = true;
        // Their routines end now, before their next step; the objects go at the end of the frame.
        for (auto& c : o->components_) c->StopAllRoutines();
    }
    // The top of the subtree is enough: DestroyNow collects the descendants again, including those
    // added in the meantime.
    pendingObjects_.emplace_back(obj);
}

void Scene::Destroy(Component* c) {
    if (!c || c->destroyRequested_) return;
    c->StopAllRoutines();
    c->destroyRequested_ = true;
    pendingComponents_.emplace_back(c);
}

void Scene::DestroyNow(GameObject* obj) {
    // Works in stages over the whole subtree: every OnDisable, then every OnDestroy, then the end
    // of lifetimes, and the memory last. Callbacks can therefore still reach the other objects of
    // the tree.
    std::vector<GameObject*> subtree;
    CollectSubtree(obj, subtree);
    for (GameObject* o : subtree) {
        o->destroyRequested_ = true;
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            c.destroyRequested_ = true;
            c.StopAllRoutines();
            if (c.enabledCalled_) {
                // Cleared before the call, so a nested destroy from within OnDisable does not call
                // it again.
                c.enabledCalled_ = false;
                c.OnDisable();
            }
        }
    }
    for (GameObject* o : subtree)
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            c.StopAllRoutines();  // OnDisable/OnDestroy of others may have started some
            // A component that never awoke gets no OnDestroy.
            if (c.awoken_) c.OnDestroy();
            c.StopAllRoutines();
        }
    obj->transform().DetachFromParent();
    for (GameObject* o : subtree) {
        o->life_.End();
        for (auto& c : o->components_) {
            c->life_.End();
            Unregister(*c);
        }
        // Links among the dead are cut before the erase below, which frees them in list order and
        // not tree order.
        o->transform().children_.clear();
        o->transform().parent_ = nullptr;
    }
    GameObject::HierarchyChanged();
    // Erase after every callback ran; `dead` objects have ended lifetimes.
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return !o->life_.Alive(); });
}

void Scene::RunDestroys() {
    double now = Time::GameTimeExact();
    for (size_t i = 0; i < delayed_.size();) {
        if (!delayed_[i].obj) {
            delayed_.erase(delayed_.begin() + static_cast<long>(i));
        } else if (delayed_[i].at <= now + 1e-9) {
            GameObject* o = delayed_[i].obj.Get();
            // The entry is removed before Destroy and the index stays put, since the next entry
            // has moved into this slot. Destroy queues the object, and the loop below handles it
            // in this same call.
            delayed_.erase(delayed_.begin() + static_cast<long>(i));
            Destroy(o);
        } else {
            ++i;
        }
    }
    // OnDestroy callbacks may ask for more destruction: run until nothing is pending.
    for (int guard = 0; guard < 64 && (!pendingComponents_.empty() || !pendingObjects_.empty());
         ++guard) {
        // The batch is moved out because callbacks may append to the member list while this one is
        // walked. Components go before objects, so one queued together with its object is already
        // gone when DestroyNow runs.
        auto comps = std::move(pendingComponents_);
        pendingComponents_.clear();
        for (auto& h : comps) {
            Component* c = h.Get();
            if (!c) continue;
            GameObject& o = c->gameObject();
            if (c->enabledCalled_) {
                c->enabledCalled_ = false;
                c->OnDisable();
            }
            if (c->awoken_) c->OnDestroy();
            c->StopAllRoutines();
            c->life_.End();
            Unregister(*c);
            // Erasing comes last, as the steps above still use the component.
            o.EraseComponent(*c);
        }
        auto objs = std::move(pendingObjects_);
        pendingObjects_.clear();
        for (auto& h : objs)
            if (GameObject* o = h.Get()) DestroyNow(o);
    }
}

void Scene::Clear() {
    // A callback that calls Clear again returns here and leaves the work to the outer loop, which
    // also takes objects created by callbacks.
    if (clearing_) return;
    clearing_ = true;
    while (!objects_.empty()) {
        // Climbing to the topmost parent lets the tree go as a whole, with parents' callbacks
        // before children's.
        GameObject* root = objects_.front().get();
        while (root->Parent()) root = root->Parent();
        DestroyNow(root);
    }
    pendingObjects_.clear();
    pendingComponents_.clear();
    delayed_.clear();
    clearing_ = false;
}

std::vector<GameObject*> Scene::Roots() const {
    std::vector<GameObject*> out;
    for (const auto& o : objects_)
        if (!o->Parent()) out.push_back(o.get());
    return out;
}

GameObject* Scene::Find(std::string_view name) const {
    for (const auto& o : objects_)
        if (o->name() == name && o->activeInHierarchy() && !o->destroyRequested_) return o.get();
    return nullptr;
}

void Scene::Register(Component& c) {
    c.order_ = ++nextComponentOrder_;
    // Bit p stands for pass p: a mask of 5 enters passes 0 and 2. New entries go to a side list,
    // so a pass in progress does not have its vector reallocated.
    for (int p = 0; p < kPassCount; ++p)
        if (c.passes_ & (1u << p)) passes_[p].added.push_back({c.owner_->order_, c.order_, &c});
}

void Scene::Unregister(Component& c) {
    const PassEntry key{c.owner_->order_, c.order_, &c};
    for (int p = 0; p < kPassCount; ++p) {
        if (!(c.passes_ & (1u << p))) continue;
        PassList& list = passes_[p];
        // Entries stay sorted and a hole keeps its order numbers, so binary search works with
        // holes present. Nulling instead of erasing keeps the index of a running pass valid. A
        // component not found here was registered after the list was last prepared.
        auto it = std::lower_bound(list.entries.begin(), list.entries.end(), key);
        if (it != list.entries.end() && it->c == &c) {
            it->c = nullptr;
            ++list.holes;
        } else {
            std::erase_if(list.added, [&c](const PassEntry& e) { return e.c == &c; });
        }
    }
}

Scene::PassList& Scene::PrepareList(int pass) {
    PassList& list = passes_[pass];
    if (list.holes > 0) {
        std::erase_if(list.entries, [](const PassEntry& e) { return e.c == nullptr; });
        list.holes = 0;
    }
    if (!list.added.empty()) {
        // Mostly new objects, which sort last; a component added to an older object goes in
        // among that object's others.
        std::sort(list.added.begin(), list.added.end());
        const auto mid = static_cast<long>(list.entries.size());
        list.entries.insert(list.entries.end(), list.added.begin(), list.added.end());
        list.added.clear();
        // With entries (1,1), (3,4), a new (4,5) already sorts last and needs no merge, while
        // (2,5) sorts before (3,4) and does.
        if (mid > 0 &&
            list.entries[static_cast<size_t>(mid)] < list.entries[static_cast<size_t>(mid - 1)])
            std::inplace_merge(list.entries.begin(), list.entries.begin() + mid,
                               list.entries.end());
    }
    return list;
}

void Scene::RunStarts() {
    // Nothing can have become ready to start since the last walk began.
    if (startsCheckedEpoch_ == GameObject::startableEpoch_) return;
    // Recorded before the walk, so if a Start call raises the epoch, the next call walks again.
    startsCheckedEpoch_ = GameObject::startableEpoch_;
    // The size is read anew on each step, so objects created by a Start are reached in the same
    // walk.
    for (size_t i = 0; i < objects_.size(); ++i) {
        GameObject* o = objects_[i].get();
        if (!o->activeInHierarchy()) continue;
        for (size_t k = 0; k < o->components_.size(); ++k) {
            Component* c = o->components_[k].get();
            if (c->started_ || !c->awoken_ || !c->enabled_ || c->destroyRequested_) continue;
            // Set before the call, so a nested walk cannot start the component twice.
            c->started_ = true;
            c->Start();
            if (!o->activeInHierarchy()) break;
        }
    }
}

// The pass numbers here must agree with the bits of each component's pass mask.
void Scene::RunFixedUpdate() {
    RunPass(0, [](Component& c) { c.FixedUpdate(); });
}
void Scene::RunUpdate() {
    RunPass(1, [](Component& c) { c.Update(); });
}
void Scene::RunLateUpdate() {
    RunPass(2, [](Component& c) { c.LateUpdate(); });
}
// Reaches inactive, disabled and unstarted components too, unlike the frame passes.
void Scene::RunApplicationQuit() {
    for (size_t i = 0; i < objects_.size(); ++i)
        for (size_t k = 0; k < objects_[i]->components_.size(); ++k)
            objects_[i]->components_[k]->OnApplicationQuit();
}

}  // namespace eng
