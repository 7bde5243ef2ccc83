#pragma once
// Remembers where an object stood when it was created and puts it back (or destroys it) at every
// game reset.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"

namespace pelko {

// The designer's switches. Kept apart so that an object built outside a template can be given
// them before Awake records it: AddComponent<Ressetable>(RessetableFlags{.resetPosition = true}).
struct RessetableFlags {
    bool useRessetable = true;
    bool destroyOnReset = false;
    bool resetPosition = false;
    bool useLocalPosition = false;
    // Needs an eng::RectTransform on the object, added before this component.
    bool useAnchoredPosition = false;
    bool resetRotation = false;
    bool useLocalRotation = false;
    bool resetScale = false;
    bool useLocalScale = false;
};

class Ressetable : public eng::Component, public RessetableFlags {
public:
    Ressetable() = default;
    explicit Ressetable(const RessetableFlags& flags) : RessetableFlags(flags) {}

    // Scene content: callbacks run after every restoring reset.
    eng::Event<> onReset;

    glm::vec3 backupPosition{0.0f};
    glm::quat backupRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 backupScale{1.0f};
    bool valuesSet = false;

    // Records the present position, rotation and scale.
    void SetResetValues();
    void ResetObject();

    // Adds ResetObject to the game manager's reset event; a destroyed object drops out by itself.
    void ConnectTo(eng::Event<>& resetEvent);

    void Awake() override;

private:
    void RestoreWorldScale();
};

}  // namespace pelko
