#pragma once
// Rigs: a bone tree, slots on bones holding vector shapes or an image, and keyframed animations,
// read from assets/rigs/*.json (the format is described in assets/rigs/README.md).
//
// Rigs are hand-edited, so a bad one is a JsonError naming the file and the member path of the
// fault ("hero.json: animations.walk.bones.arm.rotate[2].time: ..."), never a crash.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Easing.h"
#include "engine/json/Json.h"
#include "engine/render/Color.h"
#include "engine/render/Shape.h"

namespace eng {

// How a key moves on to the next one: eased, or held until the next key ("stepped").
struct KeyCurve {
    Ease ease = Ease::Linear;
    bool stepped = false;

    float Apply(float t) const { return stepped ? 0.0f : EaseValue(ease, t); }
};

// The curve of an ease name ("linear", "outQuad", "stepped", ...; case ignored), or nothing.
std::optional<KeyCurve> KeyCurveByName(std::string_view name);

struct FloatKey {
    float time = 0.0f;
    float value = 0.0f;
    KeyCurve curve;
};
struct Vec2Key {
    float time = 0.0f;
    glm::vec2 value{0.0f};
    KeyCurve curve;
};
struct ColorKey {
    float time = 0.0f;
    Color value{1.0f};
    KeyCurve curve;
};

struct BoneData {
    std::string name;
    int parent = -1;  // index into RigData::bones; -1 for a root
    glm::vec2 position{0.0f};
    float rotation = 0.0f;  // degrees, counter-clockwise
    glm::vec2 scale{1.0f};
    float length = 0.0f;
};

struct SlotImage {
    std::filesystem::path file;  // resolved against the rig's folder
    glm::vec2 size{1.0f};        // in bone units
    glm::vec2 pivot{0.5f};       // the point of the image on the bone: 0..1, (0, 0) bottom-left
};

struct SlotData {
    std::string name;
    int bone = 0;
    std::vector<Shape> shapes;
    std::optional<SlotImage> image;
    Color color{1.0f};  // setup tint; its alpha is the opacity
    int order = 0;      // draw order: higher on top, equal ones in authored order
};

// Animated offsets of one bone: rotation adds to the setup rotation, translation adds to the
// setup position, scale multiplies the setup scale.
struct BoneTimeline {
    int bone = 0;
    std::vector<FloatKey> rotate;
    std::vector<Vec2Key> translate;
    std::vector<Vec2Key> scale;
};

// A colour timeline replaces the slot's setup colour.
struct SlotTimeline {
    int slot = 0;
    std::vector<ColorKey> color;
};

struct AnimationData {
    std::string name;
    float duration = 0.0f;  // seconds at speed 1
    int repeat = 1;         // stored play count: 0 loops forever
    std::vector<BoneTimeline> bones;
    std::vector<SlotTimeline> slots;
};

// Another look for the same skeleton: every slot's shapes, after the skin's colour swaps and
// its per-slot replacements (see assets/rigs/README.md). Animations are the rig's own.
struct SkinData {
    std::string name;
    std::vector<std::vector<Shape>> slotShapes;  // one list per slot of the rig
};

class RigData {
public:
    std::string name;
    std::string source;           // where it was read from, for messages
    std::vector<BoneData> bones;  // authored order
    std::vector<int> boneOrder;   // every parent before its children
    std::vector<SlotData> slots;  // authored order
    std::vector<int> drawOrder;   // slots bottom to top
    std::map<std::string, AnimationData, std::less<>> animations;
    std::map<std::string, SkinData, std::less<>> skins;  // none: the setup look only

    // Throws JsonError naming `source` and the member path of the first fault found.
    static RigData FromJson(const ordered_json& doc, std::string source);
    // Reads a rig file once per process; later calls with the same file share it. Throws
    // JsonError for a missing, unreadable or bad file (and caches nothing then).
    static std::shared_ptr<const RigData> Load(const std::filesystem::path& path);
    // The rig of `rigPath` with the skins of `skinsPath` (a JSON object whose "skins" member is
    // as in a rig file), cached like Load. Throws JsonError for a fault in either file.
    static std::shared_ptr<const RigData> LoadWithSkins(const std::filesystem::path& rigPath,
                                                        const std::filesystem::path& skinsPath);
    static void ClearCache();

    // Reads a "skins" object against this rig's slots; adds to (or replaces) its skins.
    void ReadSkins(const JsonReader& skins);
    const SkinData* FindSkin(std::string_view skinName) const;  // null when absent

    int FindBone(std::string_view boneName) const;  // -1 when absent
    int FindSlot(std::string_view slotName) const;  // -1 when absent
    const AnimationData* FindAnimation(std::string_view animName) const;
};

}  // namespace eng
