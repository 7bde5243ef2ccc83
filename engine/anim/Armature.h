#pragma once
// A rig on a scene object, playing one animation at a time and drawing its slots.
//
//   auto* hero = obj->AddComponent<Armature>(RigData::Load("assets/rigs/hero.json"));
//   hero->Play("walk", 0);        // 0 loops until replaced, 1 once, -1 the stored count
//   hero->OnComplete().AddListener([](const std::string& name) { ... });
//
// Animations advance in Update by the game's frame time times the playback speed. A finite
// animation that ends holds its last pose. Several armatures may share an object (a hero and his
// explosion effect); each one is independent.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/RigData.h"
#include "engine/core/Event.h"
#include "engine/render/Affine2.h"
#include "engine/render/Color.h"
#include "engine/render/Renderer2D.h"

namespace eng {

class Texture;

// A bone's pose: local values after animation, and its matrix in the armature's space.
struct BonePose {
    glm::vec2 position{0.0f};
    float rotation = 0.0f;
    glm::vec2 scale{1.0f};
    Affine2 local;
    Affine2 world;  // armature (object-local) space
};

// The pose of every bone and slot of `rig` at `time` seconds into `anim` (null: the setup pose).
// Keys are sampled with the ease of the earlier key; before the first key a timeline holds its
// first value, after the last its last value.
void SamplePose(const RigData& rig, const AnimationData* anim, float time,
                std::vector<BonePose>& bones, std::vector<Color>& slotColors);

// What one slot draws, for renderers other than DrawList and for tests.
struct SlotDraw {
    const SlotData* slot = nullptr;
    const std::vector<Shape>* shapes = nullptr;  // the slot's shapes in the armature's skin
    Affine2 local;      // bone matrix in the armature's space
    Affine2 world;      // the object's transform times `local`
    Color color{1.0f};  // slot colour times the armature's tint
};

class Armature : public Renderer2D {
public:
    Armature() = default;
    explicit Armature(std::shared_ptr<const RigData> rig) { SetRig(std::move(rig)); }

    // Replaces the rig; playback is reset to the setup pose.
    void SetRig(std::shared_ptr<const RigData> rig);
    // Loads through the rig cache; a bad file is logged as an error and leaves the armature
    // empty. True when the rig was loaded.
    bool LoadRig(const std::filesystem::path& path);
    const RigData* rig() const { return rig_.get(); }
    // Draws the rig in one of its skins (empty: its own look). An unknown skin is logged and
    // leaves the rig's own look. A new rig clears the skin.
    bool SetSkin(std::string_view skinName);
    const std::string& skinName() const { return skinName_; }
    // The shapes slot `slot` draws in the present skin.
    const std::vector<Shape>& SlotShapes(std::size_t slot) const;

    // Starts `name` from its first frame, replacing what plays. repeat: 0 loops forever, 1 once,
    // n > 1 n times, -1 the animation's stored count. An unknown name is logged as an error and
    // changes nothing but LastAnimationName().
    void Play(std::string_view name, int repeat = -1);
    // Everything stops; the current pose stays.
    void StopAll();
    // Shows `name` frozen at `seconds` (clamped to its length), for previews and tools; not
    // playing afterwards. False for an unknown name.
    bool ShowPose(std::string_view name, float seconds);
    // Clears every animation state: back to the setup pose. The playback speed stays.
    void Reset();

    bool isPlaying() const { return playing_; }
    bool HasAnimation(std::string_view name) const;
    // Length in seconds at speed 1; an unknown name is logged as an error and gives 0.
    float Duration(std::string_view name) const;
    // The name given to the latest Play, even when it has finished ("" before any).
    const std::string& LastAnimationName() const { return lastName_; }
    // The animation whose pose is shown (playing or held), or null.
    const AnimationData* CurrentAnimation() const { return current_; }
    // Seconds into the current pass of the current animation.
    float CurrentTime() const { return static_cast<float>(time_); }
    int CompletedLoops() const { return loopsDone_; }

    // The rate of every animation on this armature from now on; 0 freezes. Negative is taken
    // as 0.
    void SetPlaybackSpeed(float speed);
    float PlaybackSpeed() const { return speed_; }

    // Fired with the animation's name when a finite animation reaches its end.
    Event<std::string>& OnComplete() { return onComplete_; }

    // The current pose.
    const std::vector<BonePose>& BonePoses() const {
        Pose();
        return bones_;
    }
    const BonePose* FindBonePose(std::string_view bone) const;
    // The animated colour of a slot (before the tint); white for an unknown slot.
    Color SlotColor(std::string_view slot) const;

    // Multiplies every slot's colour; alpha is the opacity.
    Color color{1.0f};

    // Every visible slot bottom to top, with its matrices and colour.
    void CollectDrawCommands(std::vector<SlotDraw>& out) const;

    void Update() override;
    void Draw(DrawList& dl) override;
    std::optional<Rect> LocalBounds() const override;

private:
    void Apply();
    // Samples the pose Apply() asked for, if it was not sampled yet.
    void Pose() const;
    void DrawImage(DrawList& dl, std::size_t slot, const Color& tint);

    std::shared_ptr<const RigData> rig_;
    const SkinData* skin_ = nullptr;
    std::string skinName_;
    const AnimationData* current_ = nullptr;
    std::string lastName_;
    double time_ = 0.0;  // double: float sums of frame times drift over long loops
    float speed_ = 1.0f;
    int loops_ = 1;  // 0: forever
    int loopsDone_ = 0;
    bool playing_ = false;
    // Sampled when first read after a change (drawing, bounds, bone queries), not every frame:
    // a rig nobody draws or asks about costs nothing to play.
    mutable std::vector<BonePose> bones_;
    mutable std::vector<Color> slotColors_;
    mutable bool poseStale_ = false;
    // Per slot, rasterised on the first draw at the size it is first drawn.
    std::vector<std::shared_ptr<Texture>> images_;
    std::vector<bool> imageTried_;
    Event<std::string> onComplete_;
};

}  // namespace eng
