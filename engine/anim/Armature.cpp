/*
 * Plays keyframed animations on a rig of bones and slots and draws the result. Play, ShowPose and
 * Reset choose an animation and a time, and Update moves that time on; none of them computes a
 * pose, they only mark it stale through Apply. The next reader, such as Draw, LocalBounds or
 * FindBonePose, calls Pose, which samples the timelines once into the shared bones_ and
 * slotColors_. A rig has to be set before anything can play, and setting one drops the skin, the
 * loaded images and the current animation.
 */
#include "engine/anim/Armature.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/DrawList.h"
#include "engine/render/Texture.h"

namespace eng {
namespace {

// Keys must be sorted by time. Times outside them hold the first or last value. With keys 10 at 0
// s and 30 at 2 s, t = 0.5 gives u = 0.25, so 15 if the curve leaves u as it is.
template <class Key, class V>
V Sample(const std::vector<Key>& keys, float t, V fallback) {
    if (keys.empty()) return fallback;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // The early returns guarantee a key on both sides. As a.time <= t < b.time, the divisor is
    // never zero, even when two keys share a time; the later of the two then wins.
    auto next = std::upper_bound(keys.begin(), keys.end(), t,
                                 [](float time, const Key& k) { return time < k.time; });
    const Key& a = *(next - 1);
    const Key& b = *next;
    float u = (t - a.time) / (b.time - a.time);
    return glm::mix(a.value, b.value, a.curve.Apply(u));
}

Rect Union(const Rect& a, const Rect& b) {
    return Rect::FromMinMax(glm::min(a.Min(), b.Min()), glm::max(a.Max(), b.Max()));
}

// The pivot is a fraction of the size and lands on the bone's origin: 100 by 40 with pivot (0.5,
// 0.5) starts at (-50, -20).
Rect ImageRect(const SlotImage& image) {
    return Rect{-image.pivot.x * image.size.x, -image.pivot.y * image.size.y, image.size.x,
                image.size.y};
}

}  // namespace

// Starts from the rig's rest pose on each call, so nothing accumulates between frames. Bone
// timelines are relative to it (rotation and translation add, scale multiplies), while a slot's
// colour timeline replaces the rest colour.
void SamplePose(const RigData& rig, const AnimationData* anim, float time,
                std::vector<BonePose>& bones, std::vector<Color>& slotColors) {
    bones.resize(rig.bones.size());
    for (std::size_t i = 0; i < rig.bones.size(); ++i) {
        const BoneData& b = rig.bones[i];
        bones[i].position = b.position;
        bones[i].rotation = b.rotation;
        bones[i].scale = b.scale;
    }
    slotColors.resize(rig.slots.size());
    for (std::size_t i = 0; i < rig.slots.size(); ++i) slotColors[i] = rig.slots[i].color;
    if (anim) {
        for (const BoneTimeline& t : anim->bones) {
            BonePose& p = bones[static_cast<std::size_t>(t.bone)];
            p.rotation += Sample(t.rotate, time, 0.0f);
            p.position += Sample(t.translate, time, glm::vec2(0.0f));
            p.scale *= Sample(t.scale, time, glm::vec2(1.0f));
        }
        for (const SlotTimeline& t : anim->slots) {
            Color& c = slotColors[static_cast<std::size_t>(t.slot)];
            c = Sample(t.color, time, c);
        }
    }
    // boneOrder must put parents before children: a child multiplies by the parent's world
    // transform computed earlier in this same loop. A negative parent marks a root.
    for (int i : rig.boneOrder) {
        BonePose& p = bones[static_cast<std::size_t>(i)];
        p.local = Affine2::TRS(p.position, p.rotation, p.scale);
        int parent = rig.bones[static_cast<std::size_t>(i)].parent;
        p.world = parent < 0 ? p.local : bones[static_cast<std::size_t>(parent)].world * p.local;
    }
}

// skin_ and current_ point into the rig's data, so they are cleared along with it; Reset does the
// latter. A null rig is allowed and leaves nothing to draw.
void Armature::SetRig(std::shared_ptr<const RigData> rig) {
    rig_ = std::move(rig);
    skin_ = nullptr;
    skinName_.clear();
    images_.assign(rig_ ? rig_->slots.size() : 0, nullptr);
    imageTried_.assign(images_.size(), false);
    Reset();
}

// An empty name goes back to the slots' own shapes. An unknown one returns false and keeps the
// skin in use.
bool Armature::SetSkin(std::string_view skinName) {
    if (skinName.empty()) {
        skin_ = nullptr;
        skinName_.clear();
        return true;
    }
    const SkinData* skin = rig_ ? rig_->FindSkin(skinName) : nullptr;
    if (!skin) {
        Log::Error("Armature: no skin \"" + std::string(skinName) + "\" in rig " +
                   (rig_ ? "\"" + rig_->source + "\"" : std::string("(none)")));
        return false;
    }
    skin_ = skin;
    skinName_ = std::string(skinName);
    return true;
}

const std::vector<Shape>& Armature::SlotShapes(std::size_t slot) const {
    return skin_ ? skin_->slotShapes[slot] : rig_->slots[slot].shapes;
}

// A JsonError leaves the armature with no rig at all, not with the previous one.
bool Armature::LoadRig(const std::filesystem::path& path) {
    try {
        SetRig(RigData::Load(path));
        return true;
    } catch (const JsonError& e) {
        Log::Error(std::string("Armature: cannot load rig: ") + e.what());
        SetRig(nullptr);
        return false;
    }
}

// repeat is the number of passes: 0 loops endlessly and -1 takes the animation's own setting. An
// unknown name still changes lastName_, but whatever was playing goes on.
void Armature::Play(std::string_view name, int repeat) {
    lastName_ = std::string(name);
    const AnimationData* anim = rig_ ? rig_->FindAnimation(name) : nullptr;
    if (!anim) {
        Log::Error("Armature: no animation \"" + lastName_ + "\" in rig " +
                   (rig_ ? "\"" + rig_->source + "\"" : std::string("(none)")));
        return;
    }
    if (repeat < -1) {
        Log::Warning("Armature: repeat " + std::to_string(repeat) + " for \"" + lastName_ +
                     "\" taken as once");
        repeat = 1;
    }
    current_ = anim;
    loops_ = repeat == -1 ? anim->repeat : repeat;
    loopsDone_ = 0;
    time_ = 0.0;
    playing_ = true;
    Apply();
}

// Holds a still frame, with the time clamped to the animation: 3 s into a 2 s one shows its end.
// Unlike Play, an unknown name changes nothing and is not logged.
bool Armature::ShowPose(std::string_view name, float seconds) {
    const AnimationData* anim = rig_ ? rig_->FindAnimation(name) : nullptr;
    if (!anim) return false;
    lastName_ = std::string(name);
    current_ = anim;
    playing_ = false;
    time_ = std::clamp(static_cast<double>(seconds), 0.0, static_cast<double>(anim->duration));
    Apply();
    return true;
}

// Keeps current_ and time_, so the pose freezes where it is, and onComplete_ is not invoked. Reset
// is what returns to the rest pose.
void Armature::StopAll() {
    playing_ = false;
}

void Armature::Reset() {
    playing_ = false;
    current_ = nullptr;
    time_ = 0.0;
    loopsDone_ = 0;
    loops_ = 1;
    Apply();
}

bool Armature::HasAnimation(std::string_view name) const {
    return rig_ && rig_->FindAnimation(name) != nullptr;
}

float Armature::Duration(std::string_view name) const {
    if (const AnimationData* a = rig_ ? rig_->FindAnimation(name) : nullptr) return a->duration;
    Log::Error("Armature: no animation \"" + std::string(name) + "\" in rig " +
               (rig_ ? "\"" + rig_->source + "\"" : std::string("(none)")));
    return 0.0f;
}

void Armature::SetPlaybackSpeed(float speed) {
    // Written as a negation so that NaN is caught too. At speed 0 Update returns early and the
    // pose stands still.
    if (!(speed >= 0.0f)) {
        Log::Warning("Armature: playback speed " + std::to_string(speed) + " taken as 0");
        speed = 0.0f;
    }
    speed_ = speed;
}

// The pointer leads into bones_: the next sampling overwrites the pose, and a change of rig can
// leave the pointer dangling.
const BonePose* Armature::FindBonePose(std::string_view bone) const {
    int i = rig_ ? rig_->FindBone(bone) : -1;
    if (i < 0) return nullptr;
    Pose();
    return &bones_[static_cast<std::size_t>(i)];
}

Color Armature::SlotColor(std::string_view slot) const {
    int i = rig_ ? rig_->FindSlot(slot) : -1;
    if (i < 0) return colors::White;
    Pose();
    return slotColors_[static_cast<std::size_t>(i)];
}

void Armature::Apply() {
    // Clearing the flag here keeps Pose from dereferencing a null rig_.
    if (!rig_) {
        bones_.clear();
        slotColors_.clear();
        poseStale_ = false;
        return;
    }
    poseStale_ = true;
}

void Armature::Pose() const {
    if (!poseStale_) return;
    poseStale_ = false;
    SamplePose(*rig_, current_, static_cast<float>(time_), bones_, slotColors_);
}

void Armature::Update() {
    if (!playing_ || !current_) return;
    double dt = static_cast<double>(Time::DeltaTime()) * speed_;
    if (dt <= 0.0) return;
    time_ += dt;
    const double duration = current_->duration;
    bool finished = false;
    if (time_ >= duration) {
        // Whole passes at once: a long frame may cover several passes of a short animation.
        long passes = duration > 0.0 ? static_cast<long>(time_ / duration) : 1;
        // Endless: the remainder carries over, so 2.5 s in a 1 s animation counts 2 passes and
        // goes on at 0.5 s.
        if (loops_ == 0) {
            loopsDone_ += static_cast<int>(std::min<long>(passes, 1 << 20));
            time_ = duration > 0.0 ? std::fmod(time_, duration) : 0.0;
        } else if (duration <= 0.0 || loopsDone_ + passes >= loops_) {
            loopsDone_ = loops_;
            time_ = duration;
            playing_ = false;
            finished = true;
        } else {
            loopsDone_ += static_cast<int>(passes);
            time_ = std::clamp(time_ - static_cast<double>(passes) * duration, 0.0, duration);
        }
    }
    Apply();
    // Last: a listener may play something else or destroy this object.
    if (finished) onComplete_.Invoke(std::string(current_->name));
}

// Appends to out without clearing it. The entries point into the rig and its skin, so they must
// not outlive the rig.
void Armature::CollectDrawCommands(std::vector<SlotDraw>& out) const {
    if (!rig_) return;
    Pose();
    Affine2 object = Affine2::FromMatrix(transform().LocalToWorld());
    for (int i : rig_->drawOrder) {
        const auto si = static_cast<std::size_t>(i);
        const SlotData& slot = rig_->slots[si];
        Color c = slotColors_[si] * color;
        if (c.a <= 0.0f) continue;
        const Affine2& local = bones_[static_cast<std::size_t>(slot.bone)].world;
        out.push_back(SlotDraw{&slot, &SlotShapes(si), local, object * local, c});
    }
}

void Armature::Draw(DrawList& dl) {
    if (!rig_ || color.a <= 0.0f) return;
    Pose();
    for (int i : rig_->drawOrder) {
        const auto si = static_cast<std::size_t>(i);
        const SlotData& slot = rig_->slots[si];
        Color c = slotColors_[si] * color;
        if (c.a <= 0.0f) continue;
        // The bone's world transform is relative to the object; unlike CollectDrawCommands, this
        // does not apply the object's own transform.
        dl.PushTransform(bones_[static_cast<std::size_t>(slot.bone)].world);
        dl.DrawShapes(SlotShapes(si), c);
        if (slot.image) DrawImage(dl, si, c);
        dl.PopTransform();
    }
}

void Armature::DrawImage(DrawList& dl, std::size_t slot, const Color& tint) {
    const SlotImage& image = *rig_->slots[slot].image;
    if (!imageTried_[slot]) {
        TextureCache* cache = TextureCache::Current();
        if (!cache) return;  // nothing draws images without a render system
        // Set before loading, so a failed load is not repeated every frame. The return above
        // leaves it unset, so a later draw can still try.
        imageTried_[slot] = true;
        // Rasterised at the size it first shows on screen, so it stays sharp there.
        glm::vec2 px =
            glm::clamp(image.size * dl.PixelScale(), glm::vec2(1.0f), glm::vec2(4096.0f));
        // Only an SVG uses the pixel size: 100 by 40 units at a pixel scale of 1.25 asks for 125
        // by 50. It is not rasterised again if the scale grows later.
        if (image.file.extension() == ".svg") {
            images_[slot] = cache->LoadSvg(image.file, static_cast<int>(std::ceil(px.x)),
                                           static_cast<int>(std::ceil(px.y)));
        } else {
            images_[slot] = cache->Load(image.file);
        }
    }
    if (images_[slot]) dl.Image(*images_[slot], ImageRect(image), tint);
}

// Bounds in the object's own space for the current pose and skin. Fully transparent slots do not
// count, so the box can change during an animation, and it is empty when nothing is visible.
std::optional<Rect> Armature::LocalBounds() const {
    if (!rig_) return std::nullopt;
    Pose();
    std::optional<Rect> all;
    auto add = [&](const Affine2& m, const Rect& r) {
        Rect t = TransformRect(m, r);
        all = all ? Union(*all, t) : t;
    };
    for (std::size_t i = 0; i < rig_->slots.size(); ++i) {
        const SlotData& slot = rig_->slots[i];
        if ((slotColors_[i] * color).a <= 0.0f) continue;
        const Affine2& m = bones_[static_cast<std::size_t>(slot.bone)].world;
        for (const Shape& s : SlotShapes(i))
            if (auto r = s.LocalBounds()) add(m, *r);
        if (slot.image) add(m, ImageRect(*slot.image));
    }
    return all;
}

}  // namespace eng
