// The scenery of Politika, Istoria, Mecniereba, Amerikebi and Evropebi, the shared road and the
// clouds: every piece named in manifest_a.json loads and fits the world the scene code assumes
// (pieces stand on the ground line, span their width, tile edge to edge; one boss arena each).
#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/anim/Armature.h"
#include "engine/anim/RigData.h"
#include "engine/core/Engine.h"

namespace pelko {
namespace {

// The compiler joins neighbouring string literals, so the build has to define PELKO_SOURCE_DIR as
// a quoted string.
const std::string kSceneryDir = PELKO_SOURCE_DIR "/assets/scenery/";
const std::vector<std::string> kSubjects = {"Politika", "Istoria", "Mecniereba", "Amerikebi",
                                            "Evropebi"};
// Joined to a subject with an underscore to form a manifest key, such as "Politika_BossMain_0".
const std::vector<std::string> kPerSubject = {"Level_0",    "Level_1",     "Level_2",     "Main_0",
                                              "BossMain_0", "BossLevel_0", "Background_0"};
// How far a piece's left and right edges may lie from half its width, in the same units as the
// manifest's width.
constexpr float kEdgeTolerance = 0.15f;

nlohmann::json Manifest() {
    std::ifstream in(kSceneryDir + "manifest_a.json");
    // ASSERT macros work only in functions that return void, so a missing file is noted here and
    // the parse below then throws.
    EXPECT_TRUE(in.good()) << "manifest_a.json missing";
    return nlohmann::json::parse(in);
}

// An Armature is a component and needs a scene object to sit on, hence the engine. GoogleTest
// builds a new fixture for each test, so the manifest is read afresh and no objects carry over.
class SceneryATest : public ::testing::Test {
protected:
    // The setup-pose box of a rig, as the renderer would cull it.
    std::optional<eng::Rect> SetupBounds(const std::string& rel) {
        // Each call adds another object to the scene. No pose is shown on it, so the bounds are
        // those of the rig at rest.
        eng::GameObject* obj = engine.GetScene().CreateObject(rel);
        auto* arm = obj->AddComponent<eng::Armature>(eng::RigData::Load(kSceneryDir + rel));
        return arm->LocalBounds();
    }

    eng::Engine engine;
    nlohmann::json manifest = Manifest();
};

TEST_F(SceneryATest, EveryEntryLoadsWithAValidKindAndWidth) {
    const std::set<std::string> kinds = {"environment", "road", "cloud", "background"};
    ASSERT_FALSE(manifest.empty());
    for (const auto& [name, e] : manifest.items()) {
        SCOPED_TRACE(name);
        // Stops the test here, because the lines below read this value as a string.
        ASSERT_TRUE(e.contains("rig") && e["rig"].is_string());
        EXPECT_NO_THROW(eng::RigData::Load(kSceneryDir + e["rig"].get<std::string>()));
        ASSERT_TRUE(e.contains("kind"));
        std::string kind = e["kind"].get<std::string>();
        EXPECT_TRUE(kinds.count(kind)) << kind;
        float w = e["width"].get<float>();
        if (kind == "environment") {
            EXPECT_GE(w, 5.0f);
            EXPECT_LE(w, 8.0f);
        } else if (kind == "road") {
            EXPECT_FLOAT_EQ(w, 6.0f);
        } else if (kind == "cloud") {
            EXPECT_GE(w, 1.5f);
            EXPECT_LE(w, 3.0f);
        } else {
            EXPECT_GE(w, 9.0f);
        }
        if (kind != "environment") {
            // An entry without the flag passes; only environment pieces may set it.
            EXPECT_FALSE(e.contains("isBoss") && e["isBoss"].get<bool>());
        }
    }
}

TEST_F(SceneryATest, EachSubjectHasItsTemplatesAndExactlyOneBossArena) {
    for (const std::string& subject : kSubjects) {
        SCOPED_TRACE(subject);
        int bosses = 0;
        for (const std::string& t : kPerSubject) {
            std::string name = subject + "_" + t;
            ASSERT_TRUE(manifest.contains(name)) << name;
            const auto& e = manifest[name];
            EXPECT_EQ(e["kind"], t == "Background_0" ? "background" : "environment") << name;
            bool boss = e.value("isBoss", false);
            // Checked both ways: BossMain_0 must carry the flag and no other piece may,
            // BossLevel_0 included.
            EXPECT_EQ(boss, t == "BossMain_0") << name;
            if (!boss) continue;
            ++bosses;
            ASSERT_TRUE(e.contains("bossStand") && e["bossStand"].size() == 2) << name;
            float x = e["bossStand"][0].get<float>(), y = e["bossStand"][1].get<float>();
            float half = e["width"].get<float>() / 2;
            // The arena's clear stage runs from x -1 to +3; the boss stands on the ground line.
            EXPECT_GE(x, -1.0f);
            EXPECT_LE(x, 3.0f);
            // Matters for pieces narrower than 6. At width 5 the half is 2.5, so a stand at 2.8
            // passes the range above but lies outside the piece.
            EXPECT_LT(x, half);
            EXPECT_NEAR(y, 0.0f, 0.5f);
        }
        EXPECT_EQ(bosses, 1);
    }
    // These carry no subject prefix, so the loop above does not cover them.
    for (const char* shared : {"Road_0", "Road_1", "Cloud_0", "Cloud_1", "Cloud_2"})
        EXPECT_TRUE(manifest.contains(shared)) << shared;
}

TEST_F(SceneryATest, PiecesFitTheWorldLayout) {
    for (const auto& [name, e] : manifest.items()) {
        SCOPED_TRACE(name);
        std::string kind = e["kind"].get<std::string>();
        float w = e["width"].get<float>();
        auto b = SetupBounds(e["rig"].get<std::string>());
        ASSERT_TRUE(b.has_value());
        // The box is stored as a corner and a size. Y grows upwards, so y0 is the bottom and y1
        // the top.
        float x0 = b->x, x1 = b->x + b->w, y0 = b->y, y1 = b->y + b->h;
        if (kind == "environment" || kind == "road") {
            // Edge to edge: the piece fills its width and no more, so neighbours tile.
            EXPECT_NEAR(x0, -w / 2, kEdgeTolerance);
            EXPECT_NEAR(x1, w / 2, kEdgeTolerance);
        }
        if (kind == "environment") {
            EXPECT_GE(y0, -0.1f);  // stands on the ground line
            EXPECT_LE(y0, 0.1f);   // with its ground band reaching down to it
            EXPECT_LE(y1, 7.5f);   // rises no higher than the view allows
            EXPECT_GE(y1, 1.0f);
        } else if (kind == "road") {
            // A road hangs below the ground line: its surface is at 0 and it reaches 3 down.
            EXPECT_NEAR(y1, 0.0f, 0.05f);
            EXPECT_NEAR(y0, -3.0f, 0.05f);
        } else if (kind == "cloud") {
            EXPECT_NEAR(b->w, w, 0.5f);
            // The sum of both edges is twice the offset of the centre, so 0.3 allows the cloud to
            // sit 0.15 off its origin.
            EXPECT_NEAR(x0 + x1, 0.0f, 0.3f);  // centred on its origin
            EXPECT_NEAR(y0 + y1, 0.0f, 0.6f);
        } else {
            // Backgrounds have only a least extent to cover. From -4.5 to 4.5 makes 9, the
            // smallest width the manifest check accepts for them.
            EXPECT_LE(x0, -4.5f);
            EXPECT_GE(x1, 4.5f);
            EXPECT_LE(y0, -2.5f);
            EXPECT_GE(y1, 5.0f);
        }
    }
}

TEST_F(SceneryATest, IdleAnimationsLoopAndStayInsideThePiece) {
    for (const auto& [name, e] : manifest.items()) {
        SCOPED_TRACE(name);
        auto rig = eng::RigData::Load(kSceneryDir + e["rig"].get<std::string>());
        const eng::AnimationData* idle = rig->FindAnimation("idle");
        // The idle animation is optional; a piece without one has nothing to check here.
        if (!idle) continue;
        EXPECT_EQ(idle->repeat, 0);
        EXPECT_GT(idle->duration, 0.0f);
        // The edge checks below are for environment pieces, which stand side by side; a swaying
        // part must not reach into the neighbour.
        if (e["kind"] != "environment") continue;
        eng::GameObject* obj = engine.GetScene().CreateObject(name);
        auto* arm = obj->AddComponent<eng::Armature>(rig);
        float half = e["width"].get<float>() / 2;
        // Nine poses spread evenly with both ends included: a loop of 2 seconds is sampled at 0,
        // 0.25, 0.5 and so on up to 2.
        for (int i = 0; i <= 8; ++i) {
            ASSERT_TRUE(arm->ShowPose("idle", idle->duration * i / 8));
            auto b = arm->LocalBounds();
            ASSERT_TRUE(b.has_value());
            EXPECT_GE(b->x, -half - kEdgeTolerance) << "t=" << i;
            EXPECT_LE(b->x + b->w, half + kEdgeTolerance) << "t=" << i;
            EXPECT_GE(b->y, -0.1f) << "t=" << i;
        }
    }
}

TEST_F(SceneryATest, ShapeCountsStayPhoneFriendly) {
    for (const auto& [name, e] : manifest.items()) {
        auto rig = eng::RigData::Load(kSceneryDir + e["rig"].get<std::string>());
        std::size_t shapes = 0;
        // Adds up the shapes of every slot, whether or not the slot is visible at rest.
        for (const eng::SlotData& s : rig->slots) shapes += s.shapes.size();
        EXPECT_LE(shapes, 150u) << name;
    }
}

}  // namespace
}  // namespace pelko
