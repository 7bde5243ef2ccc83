/*
 * Keeps a queue of inactive template copies under a container object. Initilize starts a routine
 * that replaces the container and adds one copy per frame. GetPool takes from the front or makes a
 * new copy, and SetPool deactivates a copy and appends it. These calls share the queue with the
 * routine and may come between its frames.
 */
#include "game/world/ObjectPooler.h"

#include <algorithm>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace pelko {

void ObjectPooler::Initilize() {
    // Stopping the earlier build first keeps two routines from filling the same queue.
    StopRoutine(building_);
    building_ = StartRoutine(BuildPool(), "ObjectPooler.Initilize");
}

eng::Routine ObjectPooler::BuildPool() {
    if (eng::GameObject* old = PoolerParent.Get()) {
        // Copies in use may still hang under the old container: they are not ours to destroy.
        std::vector<eng::GameObject*> inUse;
        for (eng::Transform* child : old->transform().Children()) {
            eng::GameObject* c = &child->gameObject();
            bool idle = std::any_of(poolList.begin(), poolList.end(),
                                    [c](const auto& h) { return h.Get() == c; });
            if (!idle) inUse.push_back(c);
        }
        // Moved only after the loop, since reparenting would change the child list while it is
        // being walked.
        for (eng::GameObject* c : inUse) c->transform().SetParent(&transform(), true);
        scene().Destroy(old);
    }
    PoolerParent = scene().CreateObject("Parent", &gameObject());
    // The idle copies hung under the destroyed container, so their handles must not stay in the
    // queue.
    poolList.clear();
    for (int i = 0; i < poolSize; ++i) {
        eng::GameObject* copy = MakeCopy();
        if (!copy) co_return;  // unknown template: already reported
        poolList.emplace_back(copy);
        copy->SetActive(false);
        co_await eng::WaitForEndOfFrame{};
    }
}

eng::GameObject* ObjectPooler::EnsureParent() {
    // The container may be unset or destroyed by now, and copies need a live parent.
    if (!PoolerParent || PoolerParent->IsDestroyed())
        PoolerParent = scene().CreateObject("Parent", &gameObject());
    return PoolerParent.Get();
}

eng::GameObject* ObjectPooler::MakeCopy() {
    const eng::TemplateLibrary* lib = scene().Templates();
    const eng::Template* t = lib ? lib->Find(PoolObject) : nullptr;
    if (!t) {
        eng::Log::Error("ObjectPooler on '" + gameObject().name() + "': unknown template '" +
                        PoolObject + "'");
        return nullptr;
    }
    return scene().Instantiate(*t, glm::vec3(0.0f), t->rotation, EnsureParent());
}

eng::GameObject* ObjectPooler::GetPool() {
    while (!poolList.empty()) {
        eng::GameObject* obj = poolList.front().Get();
        poolList.pop_front();
        // Entries whose object has been destroyed are already popped and simply dropped.
        if (obj && !obj->IsDestroyed()) return obj;
    }
    // This copy has not been deactivated as the queued ones were, and it is null when the template
    // is unknown.
    return MakeCopy();
}

void ObjectPooler::SetPool(eng::GameObject* poolObj) {
    if (!poolObj || poolObj->IsDestroyed()) return;
    // Given back twice, it would later be handed out twice.
    bool idle = std::any_of(poolList.begin(), poolList.end(),
                            [poolObj](const auto& h) { return h.Get() == poolObj; });
    poolObj->transform().SetParent(&EnsureParent()->transform(), true);
    poolObj->SetActive(false);
    if (!idle) poolList.emplace_back(poolObj);
}

}  // namespace pelko
