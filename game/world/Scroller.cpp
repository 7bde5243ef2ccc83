/*
 * Keeps a row of segments in `parts`, ordered left to right, and the rest of the code leans on
 * that order. Move shifts them all, then checks the front one against the left bound and replaces
 * it with a new one at the back. Spawn butts each new segment against the last one's right edge
 * and picks from the main or the ordinary templates. `mainPart` links the steps: while it is set,
 * no further main segment is asked for. Initialise has to fill the strip first, since Move does
 * nothing on an empty one.
 */
#include "game/world/Scroller.h"

#include <algorithm>
#include <string>

#include <glm/matrix.hpp>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/core/GameManager.h"
#include "game/core/ListExtensions.h"

namespace pelko {

eng::GameObject* Scroller::PartsParent() const {
    return partsParent ? partsParent.Get() : &gameObject();
}

bool Scroller::IsMainTemplate(const TemplateRef& t) const {
    return std::find(MainPartPrefabs.begin(), MainPartPrefabs.end(), t) != MainPartPrefabs.end();
}

void Scroller::Initialise(bool isVisible) {
    for (auto it = parts.rbegin(); it != parts.rend(); ++it)
        if (ScrollingPart* p = it->Get()) scene().Destroy(&p->gameObject());
    parts = {};
    if (!isVisible) return;
    // With partsCount 5 and mainPartInitIndex 2, segments 0 and 1 are ordinary and a main one may
    // come from segment 2 on.
    for (int i = 0; i < partsCount; ++i) Spawn(i >= mainPartInitIndex);
}

void Scroller::ChangePrefabs(std::vector<TemplateRef> newPrefabs,
                             std::vector<TemplateRef> newMainPartPrefabs) {
    prefabs = std::move(newPrefabs);
    MainPartPrefabs = std::move(newMainPartPrefabs);
    // Lets the next eligible Spawn pick from the new main list; segments already laid stay.
    mainPart.Reset();
}

void Scroller::Move(float speed) {
    // A segment someone else destroyed would break the chain; drop it.
    std::erase_if(parts, [](const eng::Handle<ScrollingPart>& p) {
        return !p || p->gameObject().IsDestroyed();
    });
    if (parts.empty()) return;
    const float dx = eng::Time::DeltaTime() * speed;
    // The parts share a parent that stands still while they move: its matrices are found once,
    // not twice per part (the arithmetic of Position and SetPosition, so the same result).
    const eng::Transform* parent = nullptr;
    glm::mat4 toWorld(1.0f), toLocal(1.0f);
    for (const auto& p : parts) {
        eng::Transform& t = p->transform();
        const eng::Transform* tp = t.Parent();
        if (!tp) {
            // Without a parent the local position is the world position, so no matrices are
            // needed.
            glm::vec3 pos = t.LocalPosition();
            pos.x -= dx;
            t.SetLocalPosition(pos);
            continue;
        }
        // Recomputed only when the parent differs from the previous part's.
        if (tp != parent) {
            parent = tp;
            toWorld = tp->LocalToWorld();
            toLocal = glm::inverse(toWorld);
        }
        glm::vec3 pos = glm::vec3(toWorld * glm::vec4(t.LocalPosition(), 1.0f));
        pos.x -= dx;
        t.SetLocalPosition(glm::vec3(toLocal * glm::vec4(pos, 1.0f)));
    }
    // Checked after the shift, so the new segment is joined to edges that have already moved and
    // no gap opens.
    if (CheckForBoundsExit()) {
        scene().Destroy(&parts.front()->gameObject());
        parts.erase(parts.begin());
        Spawn(true);
    }
}

bool Scroller::CheckForBoundsExit() const {
    if (parts.empty() || !parts.front()) return false;
    GameManager* gm = GameManager::Instance();
    if (!gm || !gm->leftBound) {
        // Move asks every frame, so the error is logged just once per scroller.
        if (!warnedNoBound_) {
            warnedNoBound_ = true;
            eng::Log::Error("Scroller '" + gameObject().name() +
                            "': the game manager has no leftBound; nothing is recycled");
        }
        return false;
    }
    return parts.front()->RightEdgeX() < gm->leftBound->transform().Position().x;
}

void Scroller::Spawn(bool mainPartEligible) {
    const bool main = mainPartEligible && useMainPart && !mainPart;
    const std::vector<TemplateRef>& list = main ? MainPartPrefabs : prefabs;
    if (list.empty()) {
        eng::Log::Error("Scroller '" + gameObject().name() + "': no " +
                        (main ? "main part" : "part") + " templates to spawn from");
        return;
    }
    const TemplateRef chosen = ListExtensions::GetRandomElement(list);

    eng::GameObject* obj = scene().Instantiate(chosen.name, PartsParent());
    if (!obj) return;  // unknown template: already logged
    auto* part = obj->GetComponent<ScrollingPart>();
    if (!part) {
        eng::Log::Error("Scroller '" + gameObject().name() + "': template '" + chosen.name +
                        "' has no ScrollingPart");
        scene().Destroy(obj);
        return;
    }

    const glm::vec3 start = startPos ? startPos->transform().Position() : transform().Position();
    const float leftX = parts.empty() || !parts.back() ? start.x : parts.back()->RightEdgeX();
    // Places the centre so that the left edge lands on leftX: with leftX 20 and a delta of 6 the
    // centre goes to 26.
    obj->transform().SetPosition({leftX + part->leftEdgeDeltaFromCenter(), start.y, start.z});
    parts.emplace_back(part);

    // Tests the chosen template, not `main`: one that stands in both lists counts as the main
    // segment even when drawn from the ordinary list.
    if (IsMainTemplate(chosen)) mainPart = part;
}

void Scroller::SpawnMainPartNow(float unseenX) {
    if (!useMainPart || mainPart || MainPartPrefabs.empty()) return;
    std::erase_if(parts, [](const eng::Handle<ScrollingPart>& p) {
        return !p || p->gameObject().IsDestroyed();
    });
    // The first segment must stay: it is the one that reaches into view from the left.
    if (parts.empty() || parts.front()->LeftEdgeX() >= unseenX) return;
    // Stops at the front segment at the latest, since its left edge was just found to be before
    // unseenX; `parts` cannot run empty here.
    while (parts.back()->LeftEdgeX() >= unseenX) {
        scene().Destroy(&parts.back()->gameObject());
        parts.pop_back();
    }
    Spawn(true);
}

}  // namespace pelko
