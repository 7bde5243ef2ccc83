#pragma once
// A stock of inactive copies of one object template, handed out and taken back; it grows by a
// new copy whenever it runs dry.
#include <deque>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"

namespace pelko {

class ObjectPooler : public eng::Component {
public:
    // Name of the template in the scene's template library.
    std::string PoolObject;
    int poolSize = 0;
    // Idle copies, oldest first.
    std::deque<eng::Handle<eng::GameObject>> poolList;
    // Holds the idle copies; a child of the pooler named "Parent".
    eng::Handle<eng::GameObject> PoolerParent;

    // (Re)builds the pool, one copy per frame; a build still under way is abandoned.
    void Initilize();
    // The oldest idle copy, still inactive and under PoolerParent; a new copy when none is idle.
    eng::GameObject* GetPool();
    void SetPool(eng::GameObject* poolObj);

    bool IsBuilding() const { return building_.IsRunning(); }

private:
    eng::Routine BuildPool();
    eng::GameObject* EnsureParent();
    eng::GameObject* MakeCopy();

    eng::RoutineHandle building_;
};

}  // namespace pelko
