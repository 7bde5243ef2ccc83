#pragma once
// An endless strip of interchangeable segments, shifted left and recycled: the segment that
// leaves past the game manager's left bound is destroyed and a new one is added at the right end.
// The strip owns its segments; `mainPart` only refers to one of them.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "game/core/GameData.h"
#include "game/core/SceneRoles.h"
#include "game/world/ScrollingPart.h"

namespace pelko {

class Scroller : public GameStrip {
public:
    // Its x is the strip's left end; its y and z are given to every segment.
    eng::Handle<eng::GameObject> startPos;
    // Segments are created under this object (the strip's own object when empty).
    eng::Handle<eng::GameObject> partsParent;
    int partsCount = 0;
    std::vector<TemplateRef> prefabs;
    std::vector<TemplateRef> MainPartPrefabs;
    bool useMainPart = false;
    // Counted from 0 in Initialise: the first index at which a main segment may be placed.
    int mainPartInitIndex = 0;

    // The current main segment (a level's landmark, the boss arena), or empty.
    eng::Handle<ScrollingPart> mainPart;
    // Live segments, left (index 0) to right, edge to edge.
    std::vector<eng::Handle<ScrollingPart>> parts;

    // Destroys every segment; with `isVisible` lays out partsCount new ones from startPos.
    // mainPart is left as it is.
    void Initialise(bool isVisible) override;
    // Later segments come from these lists; mainPart is forgotten.
    void ChangePrefabs(std::vector<TemplateRef> newPrefabs,
                       std::vector<TemplateRef> newMainPartPrefabs) override;
    // Shifts every segment left by speed x frame time and recycles at most one.
    void Move(float speed) override;
    // The first segment's right edge is left of the game manager's leftBound.
    bool CheckForBoundsExit() const;
    // One segment at the right end; main only if eligible, wanted and none is current.
    void Spawn(bool mainPartEligible);
    // Lays a main segment now instead of at a later recycling: the segments that begin at or
    // right of `unseenX` (out of sight) are dropped and the main segment is added after the last
    // one that reaches into view. Nothing when a main segment is current or none is used; a
    // strip without a segment before `unseenX` keeps its segments and recycles as usual.
    void SpawnMainPartNow(float unseenX) override;

    bool hasMainPart() const override { return static_cast<bool>(mainPart); }
    bool mainPartIsBoss() const override { return mainPart && mainPart->isBoss; }
    eng::Handle<eng::GameObject> mainPartRightEdge() const override {
        return mainPart ? mainPart->rightEdge : eng::Handle<eng::GameObject>();
    }

private:
    eng::GameObject* PartsParent() const;
    bool IsMainTemplate(const TemplateRef& t) const;

    mutable bool warnedNoBound_ = false;
};

}  // namespace pelko
