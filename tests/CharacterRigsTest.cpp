// The shipped character rigs: every animation the game plays by name exists, is a sensible length,
// has the right stored repeat count (1 once, 0 loop), and never throws a part far off the rig.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "engine/anim/Armature.h"
#include "engine/anim/RigData.h"

namespace pelko::test {
namespace {

using eng::RigData;

// The rigs are read from the source tree's assets, through a path supplied by the build, so an
// edited rig is tested without being copied anywhere first.
const std::filesystem::path kRigDir = std::filesystem::path(PELKO_SOURCE_DIR) / "assets" / "rigs";

// These two are compared directly with the repeat count stored in the rig, so they have to keep
// the numbers the data uses.
constexpr int kOnce = 1;
constexpr int kLoop = 0;

// One table row, which is also the parameter type of both parameterised suites. The pointers refer
// to string literals, so rows can be copied freely.
struct RigAnim {
    const char* file;
    const char* anim;
    int repeat;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so a failure
// shows "alien.json:Idle" instead of raw bytes. It has to stay in the same namespace as RigAnim.
std::ostream& operator<<(std::ostream& os, const RigAnim& c) {
    return os << c.file << ":" << c.anim;
}

// Each row becomes one test, and rows marked kLoop also feed the seam test. The repeat count can't
// be guessed from the name: "Victory_idle" loops for smegol but plays once for corona, and "Shoot"
// loops only for zemlar. Spelling and case must match the rig, and a repeated row would produce a
// duplicate test name, which GoogleTest rejects.
const RigAnim kCases[] = {
    // The hero, including "walk" on the start button and "Idle" in menus.
    {"pelko.json", "walk", kLoop},
    {"pelko.json", "Idle", kLoop},
    {"pelko.json", "Sit_Down", kOnce},
    {"pelko.json", "sit", kLoop},
    {"pelko.json", "Sit_up", kOnce},
    {"pelko.json", "Run_scary", kLoop},
    {"pelko.json", "Run", kLoop},
    {"pelko.json", "Run_Walk", kOnce},
    {"pelko.json", "turnover", kOnce},
    {"pelko.json", "ReedBoom", kOnce},
    {"pelko.json", "Max_down", kOnce},
    {"pelko.json", "Brakov_boom", kOnce},
    // His bomb-explosion effect.
    {"pelko_boom.json", "PreBoom", kOnce},
    {"pelko_boom.json", "After_Boom", kOnce},
    {"tklarwi.json", "idle", kLoop},
    // Bosses that throw, and what they throw or leave behind.
    {"smegol.json", "Enter", kLoop},
    {"smegol.json", "GoToIdle", kOnce},
    {"smegol.json", "Idle", kLoop},
    {"smegol.json", "Shoot", kOnce},
    {"smegol.json", "Victory", kOnce},
    {"smegol.json", "Victory_idle", kLoop},
    {"smegol.json", "Predeath", kOnce},
    {"smegol.json", "Death", kOnce},
    {"quorlin.json", "Enter", kLoop},
    {"quorlin.json", "GoToIdle", kOnce},
    {"quorlin.json", "Idle", kLoop},
    {"quorlin.json", "Shoot", kOnce},
    {"quorlin.json", "Victory", kOnce},
    {"quorlin.json", "Victory_idle", kLoop},
    {"quorlin.json", "Predeath", kOnce},
    {"quorlin.json", "Death", kOnce},
    // The other seven bosses and their saucer, double, plane, bomb, squad and shot.
    {"alien.json", "Enter", kLoop},
    {"alien.json", "GoToIdle", kOnce},
    {"alien.json", "Idle", kLoop},
    {"alien.json", "Victory", kOnce},
    {"alien.json", "Death", kOnce},
    {"alien_ship.json", "Enter", kLoop},
    {"alien_ship.json", "Enter_Alone", kLoop},
    {"alien_ship.json", "Down", kOnce},
    {"alien_ship.json", "UP", kOnce},
    {"alien_ship.json", "UP_Sitting", kOnce},
    {"corona.json", "Enter", kLoop},
    {"corona.json", "GoToIdle", kOnce},
    {"corona.json", "Idle", kLoop},
    {"corona.json", "Victory", kOnce},
    {"corona.json", "Shoot", kOnce},
    {"corona.json", "Victory_idle", kOnce},
    {"corona.json", "Death", kOnce},
    {"corona_small.json", "Idle", kLoop},
    {"dr_evil.json", "Enter", kLoop},
    {"dr_evil.json", "GoToIdle", kOnce},
    {"dr_evil.json", "Idle", kLoop},
    {"dr_evil.json", "Victory", kOnce},
    {"dr_evil.json", "Death", kOnce},
    {"dr_evil_small.json", "Idle", kLoop},
    {"dr_evil_small.json", "Run", kLoop},
    {"terminator.json", "Enter", kLoop},
    {"terminator.json", "GoToIdle", kOnce},
    {"terminator.json", "Idle", kLoop},
    {"terminator.json", "Victory", kOnce},
    {"terminator.json", "Shoot", kOnce},
    {"terminator.json", "Death", kOnce},
    {"projectile_plasma.json", "idle", kLoop},
    {"brakov.json", "Enter", kLoop},
    {"brakov.json", "GoToIdle", kOnce},
    {"brakov.json", "Idle", kLoop},
    {"brakov.json", "Victory", kOnce},
    {"brakov.json", "Predeath", kOnce},
    {"brakov.json", "Death", kOnce},
    {"brakov_plane.json", "Fly", kLoop},
    {"brakov_plane.json", "Fly_no_bomb", kLoop},
    {"brakov_plane.json", "Bomb_drop", kOnce},
    {"brakov_bomb.json", "idle", kLoop},
    {"zemlar.json", "Enter", kLoop},
    {"zemlar.json", "GoToIdle", kOnce},
    {"zemlar.json", "Idle", kLoop},
    {"zemlar.json", "Victory", kOnce},
    {"zemlar.json", "Shoot", kLoop},
    {"zemlar.json", "Death", kOnce},
    {"gorvat.json", "Enter", kLoop},
    {"gorvat.json", "GoToIdle", kOnce},
    {"gorvat.json", "Idle", kLoop},
    {"gorvat.json", "Victory", kOnce},
    {"gorvat.json", "Victory_idle", kOnce},
    {"gorvat.json", "Death", kOnce},
    {"gorvat_soldiers.json", "March", kLoop},
    {"lari.json", "Idle", kLoop},
    {"lari.json", "Jamp", kOnce},
    {"projectile_rock.json", "idle", kLoop},
    {"projectile_knife.json", "idle", kLoop},
    {"quorlin_book.json", "idle", kLoop},
};

// Reads the file again on each call. The tests hold on to the returned pointer while they use
// animations, because those live inside the rig.
std::shared_ptr<const RigData> LoadRig(const char* file) {
    return RigData::Load(kRigDir / file);
}

// Largest distance from the rig's origin of any bone that carries a visible slot.
float FarthestVisibleBone(const RigData& rig, const eng::AnimationData* anim, float t) {
    std::vector<eng::BonePose> bones;
    std::vector<eng::Color> colors;
    // Bones come back indexed by bone and colours by slot, so a slot's position has to be looked
    // up through its bone index.
    eng::SamplePose(rig, anim, t, bones, colors);
    float far = 0.0f;
    for (std::size_t i = 0; i < rig.slots.size(); ++i) {
        // A fully transparent part may be parked anywhere, so it doesn't count towards the
        // distance.
        if (colors[i].a <= 0.0f) continue;
        const eng::BonePose& b = bones[static_cast<std::size_t>(rig.slots[i].bone)];
        // This measures the bone's origin, not the edges of the image it carries. With nothing
        // visible the result stays 0.
        far = std::max(far, std::hypot(b.world.tx, b.world.ty));
    }
    return far;
}

// The highest opacity of any slot at `t`.
float MaxSlotAlpha(const RigData& rig, const eng::AnimationData* anim, float t) {
    std::vector<eng::BonePose> bones;
    std::vector<eng::Color> colors;
    // The poses are sampled only because they come together with the colours; this result ignores
    // them.
    eng::SamplePose(rig, anim, t, bones, colors);
    float a = 0.0f;
    for (const eng::Color& c : colors) a = std::max(a, c.a);
    return a;
}

// Runs on every row of kCases, loops and single plays alike.
class CharacterRigsTest : public ::testing::TestWithParam<RigAnim> {};

TEST_P(CharacterRigsTest, AnimationIsPresentTimedAndStaysOnTheRig) {
    const RigAnim& c = GetParam();
    std::shared_ptr<const RigData> rig;
    // A rig that fails to load ends this case here, before the pointer is used, and the other rows
    // still run.
    ASSERT_NO_THROW(rig = LoadRig(c.file));
    const eng::AnimationData* anim = rig->FindAnimation(c.anim);
    ASSERT_NE(anim, nullptr) << "missing animation";
    EXPECT_GE(anim->duration, 0.2f);
    EXPECT_LE(anim->duration, 3.0f);
    EXPECT_EQ(anim->repeat, c.repeat);
    // An animation with no bone or slot timelines would simply hold the rest pose and could pass
    // the distance check, so it is ruled out separately.
    EXPECT_FALSE(anim->bones.empty() && anim->slots.empty()) << "animation keys nothing";

    // 24 intervals give 25 samples with both ends included; a 1.2 s animation is looked at every
    // 0.05 s.
    constexpr int kSamples = 24;
    for (int i = 0; i <= kSamples; ++i) {
        float t = anim->duration * static_cast<float>(i) / kSamples;
        EXPECT_LT(FarthestVisibleBone(*rig, anim, t), 4.0f) << "at " << t << " s";
    }
}

// A suite of its own, since it is instantiated with the looping rows alone.
class CharacterRigLoopTest : public ::testing::TestWithParam<RigAnim> {};

TEST_P(CharacterRigLoopTest, LoopEndsWhereItStarts) {
    const RigAnim& c = GetParam();
    auto rig = LoadRig(c.file);
    const eng::AnimationData* anim = rig->FindAnimation(c.anim);
    ASSERT_NE(anim, nullptr);
    std::vector<eng::BonePose> first, last;
    std::vector<eng::Color> firstColors, lastColors;
    // A loop goes from its last moment straight back to time 0, so these two poses are the ones
    // that meet on screen.
    eng::SamplePose(*rig, anim, 0.0f, first, firstColors);
    eng::SamplePose(*rig, anim, anim->duration, last, lastColors);
    // What is drawn across the seam must not jump; a part hidden there may restart anywhere
    // (a sweat drop or a spark that respawns). Spins end a whole turn on, the same matrix.
    for (std::size_t i = 0; i < rig->slots.size(); ++i) {
        if (firstColors[i].a <= 0.0f || lastColors[i].a <= 0.0f) continue;
        SCOPED_TRACE(rig->slots[i].name);
        // Opacity has to match as well as position, or the part would flicker at each repeat.
        EXPECT_NEAR(firstColors[i].a, lastColors[i].a, 1e-3f);
        const auto bone = static_cast<std::size_t>(rig->slots[i].bone);
        const eng::Affine2& a = first[bone].world;
        const eng::Affine2& b = last[bone].world;
        // All six matrix entries are compared, which covers rotation, scale and shear along with
        // position. The first pair names its type, and that fixes the element type for the rest of
        // the list.
        for (auto [x, y] :
             {std::pair{a.a, b.a}, {a.b, b.b}, {a.c, b.c}, {a.d, b.d}, {a.tx, b.tx}, {a.ty, b.ty}})
            EXPECT_NEAR(x, y, 1e-3f);
    }
}

// GoogleTest accepts only letters, digits and underscores in a parameter name, so "alien.json"
// with "Idle" becomes "alien_json_Idle". Case is kept, but two rows that differ only in
// punctuation would end up with the same name.
std::string CaseName(const ::testing::TestParamInfo<RigAnim>& info) {
    std::string n = std::string(info.param.file) + "_" + info.param.anim;
    std::replace_if(
        n.begin(), n.end(), [](char ch) { return !std::isalnum(ch); }, '_');
    return n;
}

// Filters kCases when the suite is instantiated, so a new looping row gets the seam test without
// being listed twice.
std::vector<RigAnim> Loops() {
    std::vector<RigAnim> out;
    for (const RigAnim& c : kCases)
        if (c.repeat == kLoop) out.push_back(c);
    return out;
}

// The prefix and the case name make up the full test name, with endings such as
// "/alien_json_Idle", which can be used to filter a run down to one animation.
INSTANTIATE_TEST_SUITE_P(Shipped, CharacterRigsTest, ::testing::ValuesIn(kCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Shipped, CharacterRigLoopTest, ::testing::ValuesIn(Loops()), CaseName);

// Endings the game relies on without looking: a finished explosion or death leaves nothing
// drawn, since the objects stay in the scene afterwards.
TEST(CharacterRigEndingsTest, ExplosionAndBossDeathsEndTransparent) {
    // The repeat count in these rows is not read; only file and animation matter. The alien's
    // Victory is listed beside its Death because it too must end with nothing drawn.
    const RigAnim endings[] = {
        {"pelko_boom.json", "After_Boom", kOnce}, {"smegol.json", "Death", kOnce},
        {"quorlin.json", "Death", kOnce},         {"alien.json", "Victory", kOnce},
        {"alien.json", "Death", kOnce},           {"corona.json", "Death", kOnce},
        {"dr_evil.json", "Death", kOnce},         {"terminator.json", "Death", kOnce},
        {"brakov.json", "Death", kOnce},          {"zemlar.json", "Death", kOnce},
        {"gorvat.json", "Death", kOnce}};
    for (const RigAnim& c : endings) {
        SCOPED_TRACE(c.file);
        auto rig = LoadRig(c.file);
        const eng::AnimationData* anim = rig->FindAnimation(c.anim);
        ASSERT_NE(anim, nullptr);
        // Something must be clearly visible at the start, otherwise a rig that is transparent
        // throughout would pass.
        EXPECT_GT(MaxSlotAlpha(*rig, anim, 0.0f), 0.5f);
        // The comparison is exact, so the last keys have to bring every slot to zero; a faint
        // remainder such as 0.01 fails.
        EXPECT_EQ(MaxSlotAlpha(*rig, anim, anim->duration), 0.0f);
    }
}

TEST(CharacterRigEndingsTest, ExplosionStartsSmallAndGrowsToItsFullSize) {
    auto rig = LoadRig("pelko_boom.json");
    // Returns the longer side of the rig's bounds at one moment. A new Armature is made for each
    // call so no earlier pose carries over, and a pose without bounds counts as 0.
    auto width = [&](const char* name, float t) {
        eng::Armature arm(rig);
        arm.ShowPose(name, t);
        auto box = arm.LocalBounds();
        return box ? std::max(box->w, box->h) : 0.0f;
    };
    float pre = rig->FindAnimation("PreBoom")->duration;
    EXPECT_LT(width("PreBoom", 0.0f), width("PreBoom", pre));
    float biggest = 0.0f;
    float after = rig->FindAnimation("After_Boom")->duration;
    // The effect ends transparent, so its full size has to be sought across the animation instead
    // of at the end. Multiplying by i before dividing keeps the arithmetic in float; i / 20 on its
    // own would be 0 for every step but the last.
    for (int i = 0; i <= 20; ++i) biggest = std::max(biggest, width("After_Boom", after * i / 20));
    EXPECT_GT(biggest, 2.0f);
    EXPECT_LT(biggest, 3.2f);
}

// Loops that live: the eyelids show once for a blink and are hidden across the seam and in
// every other animation (a death that fades every slot must not bring them up); the parts on
// bones of their own are keyed where they sway.
TEST(CharacterRigLifeTest, EyelidsShowForOneShortBlinkInTheirLoopsOnly) {
    // One eyelid slot of one rig. The soldiers have three rows because each of the three has a
    // slot of its own.
    struct Blink {
        const char* file;
        const char* slot;
        std::vector<std::string> anims;  // where it blinks
    };
    const Blink blinks[] = {
        {"dr_evil.json", "lids", {"Idle", "Enter"}},
        {"dr_evil_small.json", "lids", {"Idle"}},
        {"alien.json", "lids", {"Idle"}},
        {"brakov.json", "lids", {"Idle", "Enter"}},
        {"zemlar.json", "lids", {"Idle", "Enter"}},
        {"gorvat.json", "lids", {"Idle", "Enter"}},
        {"gorvat_soldiers.json", "s1_lids", {"March"}},
        {"gorvat_soldiers.json", "s2_lids", {"March"}},
        {"gorvat_soldiers.json", "s3_lids", {"March"}},
    };
    for (const Blink& b : blinks) {
        SCOPED_TRACE(std::string(b.file) + " " + b.slot);
        auto rig = LoadRig(b.file);
        const int slot = rig->FindSlot(b.slot);
        ASSERT_GE(slot, 0);
        // Goes through every animation in the rig, not just those listed, so a newly added one
        // that shows the lids fails until it is listed here.
        for (const auto& [name, anim] : rig->animations) {
            SCOPED_TRACE(name);
            // Within this loop body the name stands for this animation's flag and hides the table
            // of the same name.
            const bool blinks = std::find(b.anims.begin(), b.anims.end(), name) != b.anims.end();
            int shows = 0;
            float shown = 0.0f;
            bool was = false;
            // At 5 ms a step, a blink of 0.12 s is seen in about 24 samples, so neither its start
            // nor its end can be missed.
            constexpr float kStep = 0.005f;
            for (float t = 0.0f; t <= anim.duration; t += kStep) {
                std::vector<eng::BonePose> bones;
                std::vector<eng::Color> colors;
                eng::SamplePose(*rig, &anim, t, bones, colors);
                bool on = colors[static_cast<std::size_t>(slot)].a > 0.5f;
                // Counts changes from hidden to shown. Since the state starts as hidden, lids
                // already visible at time 0 count as a showing too.
                if (on && !was) ++shows;
                if (on) shown += kStep;
                was = on;
            }
            EXPECT_EQ(shows, blinks ? 1 : 0);
            if (blinks) {
                EXPECT_GT(shown, 0.08f);
                EXPECT_LT(shown, 0.2f);
                // After the loop this holds the state of the last sample, so it tells whether the
                // lids were still shown as the animation ended.
                EXPECT_FALSE(was) << "shut across the seam";
            }
        }
    }
}

TEST(CharacterRigLifeTest, CapesScarvesAntennaeSpikesAndGlintsMoveInTheirLoops) {
    // One bone that must have movement of its own in the given loop.
    struct Part {
        const char* file;
        const char* anim;
        const char* bone;
    };
    const Part parts[] = {
        {"dr_evil.json", "Idle", "cape"},      {"dr_evil.json", "Enter", "cape"},
        {"dr_evil_small.json", "Run", "cape"}, {"brakov.json", "Idle", "scarf"},
        {"brakov.json", "Enter", "scarf"},     {"alien.json", "Idle", "antenna"},
        {"corona.json", "Idle", "crown"},      {"corona.json", "Idle", "eyes"},
        {"terminator.json", "Idle", "eye"},    {"lari.json", "Idle", "sparkle"},
        {"zemlar.json", "Idle", "earF"},       {"gorvat_soldiers.json", "March", "s2_head"},
    };
    for (const Part& p : parts) {
        SCOPED_TRACE(std::string(p.file) + " " + p.anim + " " + p.bone);
        auto rig = LoadRig(p.file);
        const int bone = rig->FindBone(p.bone);
        // A negative index means the rig has no bone of that name; without this stop no timeline
        // would match and the failure would look like a lack of movement.
        ASSERT_GE(bone, 0);
        const eng::AnimationData* anim = rig->FindAnimation(p.anim);
        ASSERT_NE(anim, nullptr);
        // Keyed to move of its own during the loop, not just carried by its parent.
        float moved = 0.0f;
        // Reads the stored keys and samples no pose. Each key is compared with the first one on
        // its track, so a track that holds one value adds nothing, and the largest difference over
        // all of the bone's tracks is kept.
        for (const eng::BoneTimeline& tl : anim->bones) {
            if (tl.bone != bone) continue;
            // Rotation is divided by 90 to put it on a scale comparable with the other tracks: a
            // difference of 0.9 equals the 0.01 threshold, so a swing has to exceed that.
            for (const auto& k : tl.rotate)
                moved = std::max(moved, std::abs(k.value - tl.rotate.front().value) / 90.0f);
            // An empty track is skipped by the inner loop, so front() is not called on it.
            for (const auto* keys : {&tl.translate, &tl.scale})
                for (const auto& k : *keys)
                    moved = std::max(moved, glm::length(k.value - keys->front().value));
        }
        EXPECT_GT(moved, 0.01f);
    }
}

}  // namespace
}  // namespace pelko::test
