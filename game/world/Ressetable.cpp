#include "game/world/Ressetable.h"

#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Scene.h"

namespace pelko {

void Ressetable::Awake() {
    // Template-built objects get their flags in the build function, before this runs.
    SetResetValues();
    eng::Log::Error("Attach This To Game Manager Event!");
}

void Ressetable::SetResetValues() {
    valuesSet = true;
    eng::Transform& t = transform();
    eng::RectTransform* rect = useAnchoredPosition ? GetComponent<eng::RectTransform>() : nullptr;
    if (useAnchoredPosition && !rect)
        eng::Log::Warning("Ressetable on '" + gameObject().name() +
                          "' uses the anchored position but has no RectTransform");
    if (rect) {
        glm::vec2 a = rect->AnchoredPosition();
        backupPosition = {a.x, a.y, 0.0f};
    } else {
        backupPosition = useLocalPosition ? t.LocalPosition() : t.Position();
    }
    backupRotation = useLocalRotation ? t.LocalRotation() : t.Rotation();
    backupScale = useLocalScale ? t.LocalScale() : t.LossyScale();
}

void Ressetable::ResetObject() {
    // Already on its way out (destroyed earlier this frame): not called again.
    if (IsDestroyed() || gameObject().IsDestroyed()) return;
    if (!useRessetable || !valuesSet) return;
    if (destroyOnReset) {
        eng::Log::Error("Detach This To Game Manager Event!");
        scene().Destroy(&gameObject());
        return;
    }
    eng::Transform& t = transform();
    if (resetPosition) {
        eng::RectTransform* rect =
            useAnchoredPosition ? GetComponent<eng::RectTransform>() : nullptr;
        if (rect)
            rect->SetAnchoredPosition({backupPosition.x, backupPosition.y});
        else if (useLocalPosition)
            t.SetLocalPosition(backupPosition);
        else
            t.SetPosition(backupPosition);
    }
    if (resetRotation) {
        if (useLocalRotation)
            t.SetLocalRotation(backupRotation);
        else
            t.SetRotation(backupRotation);
    }
    if (resetScale) {
        if (useLocalScale)
            t.SetLocalScale(backupScale);
        else
            RestoreWorldScale();
    }
    onReset.Invoke();
}

void Ressetable::RestoreWorldScale() {
    // Off the parent the local scale is the world scale; reattaching keeps it and recomputes
    // the local one.
    eng::Transform& t = transform();
    eng::Transform* parent = t.Parent();
    int sibling = t.SiblingIndex();
    t.SetParent(nullptr, true);
    t.SetLocalScale(backupScale);
    if (parent) {
        t.SetParent(parent, true);
        t.SetSiblingIndex(sibling);  // the drawing order of its siblings stays as it was
    }
}

void Ressetable::ConnectTo(eng::Event<>& resetEvent) {
    resetEvent.AddListener([this] { ResetObject(); }, LifeToken());
}

}  // namespace pelko
