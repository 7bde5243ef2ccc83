#pragma once
// The relax-mode head: a tap throws the next blob off it (in child order, so each is thrown in
// turn), wobbles the others and tells the manager. Blobs are placed at random inside the head's
// circle, whose diameter is the width of the blob container.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/render/Affine2.h"

namespace eng {
class DrawList;
}

namespace pelko {

class RelaxModeManager;
class UI_Tylarwi;

class RelaxModeHead : public eng::Component {
public:
    eng::Handle<RelaxModeManager> relaxMode;
    eng::Handle<eng::GameObject> trylarwiParent;
    glm::vec2 tylarwiSizeMinMax{72.0f, 112.0f};
    glm::vec2 shakeDuration{0.25f, 0.5f};
    glm::vec2 throwDurationRange{0.45f, 0.7f};
    glm::vec2 throwLenghtRange{260.0f, 420.0f};
    glm::vec2 throwRotationSpeedRange{6.0f, 14.0f};  // degrees per frame
    std::vector<eng::Handle<UI_Tylarwi>> tylarwis;
    // The character the head's picture wears: a skin of its rig ("" Pelko's own head).
    std::string look;

    void Initialise();
    void EnableTylarwis();
    void RearrangeTylarwis();
    // A press on the head.
    void OnHeadPressed();
    void ThrowTylarwi();
    void shakeTylarwis();
    void SetRandomPos(UI_Tylarwi& tylarwi);

    void Awake() override;
    void OnEnable() override;
    // Space taps the head too, while a game runs.
    void Update() override;

    // Width of the blob container: the diameter of the area the blobs live in.
    float AreaWidth() const;

    // How long after the time-up Space stays the game's (real seconds).
    static constexpr double kKeysAfterTheEnd = 1.0;

private:
    // The game ran before this frame: the press that starts a game (Space, A) is not a tap.
    bool runningBefore_ = false;
};

// A vector picture from a rig file, fitted into an interface rectangle: its setup pose, or a
// looping animation at the game time, in one of the rig's skins (empty or unknown: its own
// look). For UiImage::SetDrawer.
std::function<void(eng::DrawList&, const eng::Rect&)> RigPicture(const std::filesystem::path& rig,
                                                                 const std::string& animation = {},
                                                                 const std::string& skin = {});

}  // namespace pelko
