// Scenery of the second subject group, the news sign and the interface icons: every manifest
// entry must load, fit the strip conventions and tile; every icon must rasterise.
#include <SDL_image.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/anim/Armature.h"
#include "engine/anim/RigData.h"
#include "engine/render/Affine2.h"

namespace {

const std::string kScenery = PELKO_SOURCE_DIR "/assets/scenery/";
const std::string kIcons = PELKO_SOURCE_DIR "/assets/ui/icons/";
const std::vector<std::string> kSubjects = {"Absurdi", "Ekonomika", "Jandacva", "KiberUsafrtxoeba"};
// Joined to a subject with an underscore to form a manifest key, such as "Absurdi_Level_0".
const std::vector<std::string> kPieces = {"Level_0",    "Level_1",     "Level_2",     "Main_0",
                                          "BossMain_0", "BossLevel_0", "Background_0"};

nlohmann::json ReadManifest() {
    std::ifstream in(kScenery + "manifest_b.json");
    // Only notes the failure, since ASSERT macros cannot be used in a function that returns a
    // value. The parse that follows throws on an unreadable file.
    EXPECT_TRUE(in.good()) << "manifest_b.json missing";
    return nlohmann::json::parse(in);
}

// Setup-pose bounds over every slot that is visible at rest.
std::optional<eng::Rect> SetupBounds(const eng::RigData& rig) {
    std::vector<eng::BonePose> bones;
    std::vector<eng::Color> colors;
    // With no animation given, the sample is the setup pose. The colors come out by slot index,
    // the bones by bone index.
    eng::SamplePose(rig, nullptr, 0.0f, bones, colors);
    std::optional<eng::Rect> all;
    for (std::size_t i = 0; i < rig.slots.size(); ++i) {
        // A slot with zero alpha is hidden at rest. Counting it would widen the box with something
        // that is not seen.
        if (colors[i].a <= 0.0f) continue;
        const eng::Affine2& m = bones[static_cast<std::size_t>(rig.slots[i].bone)].world;
        for (const eng::Shape& s : rig.slots[i].shapes) {
            auto r = s.LocalBounds();
            if (!r) continue;
            // The shape's box is relative to its bone, so it is moved into the rig's space before
            // boxes are merged.
            eng::Rect t = eng::TransformRect(m, *r);
            // Starts from the first box found, not from a zero rectangle, which would always pull
            // the origin into the result.
            if (!all) {
                all = t;
            } else {
                // Merges by corners, since widths cannot be combined directly. A box at (0, 0) of
                // size 2 by 1 and one at (-1, 0.5) of size 1 by 2 give corners (-1, 0) and (2,
                // 2.5), so the result is 3 wide and 2.5 high.
                float x0 = std::min(all->x, t.x), y0 = std::min(all->y, t.y);
                float x1 = std::max(all->x + all->w, t.x + t.w);
                float y1 = std::max(all->y + all->h, t.y + t.h);
                all = eng::Rect{x0, y0, x1 - x0, y1 - y0};
            }
        }
    }
    // Empty when no visible slot has a shape with bounds, which the caller has to check before
    // use.
    return all;
}

TEST(SceneryBTest, ManifestNamesEveryPieceOfEverySubjectAndTheNewsSign) {
    nlohmann::json m = ReadManifest();
    for (const std::string& subject : kSubjects)
        for (const std::string& piece : kPieces)
            EXPECT_TRUE(m.contains(subject + "_" + piece)) << subject + "_" + piece;
    // Has to stop the test on failure: indexing a json object that is not const adds a missing key
    // as null.
    ASSERT_TRUE(m.contains("NewsSign"));
    EXPECT_EQ(m["NewsSign"]["kind"], "news");
}

TEST(SceneryBTest, EveryRigLoadsAndFitsItsKind) {
    nlohmann::json m = ReadManifest();
    ASSERT_FALSE(m.empty());
    for (const auto& [name, e] : m.items()) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(e.contains("rig") && e["rig"].is_string());
        // Declared outside the macro below, which wraps its statement in a block of its own.
        std::shared_ptr<const eng::RigData> rig;
        ASSERT_NO_THROW(rig = eng::RigData::Load(kScenery + e["rig"].get<std::string>()));
        // A missing kind reads as an empty string, which the check of the allowed kinds then turns
        // down.
        const std::string kind = e.value("kind", "");
        const float width = e.value("width", 0.0f);
        ASSERT_TRUE(kind == "environment" || kind == "background" || kind == "news") << kind;
        if (const auto* idle = rig->FindAnimation("idle")) {
            EXPECT_EQ(idle->repeat, 0);
        }

        auto box = SetupBounds(*rig);
        ASSERT_TRUE(box.has_value());
        if (kind == "environment") {
            EXPECT_GE(width, 5.0f);
            EXPECT_LE(width, 8.0f);
            // Tiles edge to edge: the piece spans its width about the origin, on the ground.
            EXPECT_NEAR(box->w, width, 0.1f);
            // The left edge and the width together fix the right edge. At width 6 the piece starts
            // within 0.05 of -3 and is between 5.9 and 6.1 wide.
            EXPECT_NEAR(box->x, -width / 2, 0.05f);
            EXPECT_GE(box->y, -0.1f);
            EXPECT_LE(box->y + box->h, 6.5f);
        } else if (kind == "background") {
            EXPECT_LE(box->x, -4.5f);
            EXPECT_GE(box->x + box->w, 4.5f);
            EXPECT_LE(box->y, -2.5f);
            EXPECT_GE(box->y + box->h, 5.0f);
            EXPECT_NEAR(box->w, width, 0.1f);
        } else {
            EXPECT_GE(box->y, -0.1f);
            // The sign stands on the ground and its top lies between 1.9 and 2.5.
            EXPECT_NEAR(box->y + box->h, 2.2f, 0.3f);
            EXPECT_NEAR(box->w, width, 0.2f);
        }
    }
}

// Arenas of one boss alone (the saucer's open sky) come on top of the subject's one arena; the
// subjects name them in their BossArenas.
std::set<std::string> BossOwnArenas() {
    std::ifstream in(PELKO_SOURCE_DIR "/content/game_data.json");
    // A set, so an arena listed for several bosses is held once.
    std::set<std::string> own;
    // Const, so looking up "categories" below cannot create it: the key has to be in the file.
    const nlohmann::json data = nlohmann::json::parse(in);
    for (const auto& [subject, c] : data["categories"].items()) {
        // A subject without arenas of this kind adds nothing.
        if (!c.contains("BossArenas")) continue;
        // Each entry maps a boss to a list of arena names, in the same form as the manifest's
        // keys.
        for (const auto& [boss, list] : c["BossArenas"].items())
            for (const auto& arena : list) own.insert(arena.get<std::string>());
    }
    return own;
}

TEST(SceneryBTest, EachSubjectHasExactlyOneBossArenaWithAStandOnItsStage) {
    nlohmann::json m = ReadManifest();
    const std::set<std::string> own = BossOwnArenas();
    std::map<std::string, int> arenas;
    for (const auto& [name, e] : m.items()) {
        if (!e.value("isBoss", false)) continue;
        SCOPED_TRACE(name);
        // The subject is the part before the first underscore: "Absurdi_BossMain_0" counts for
        // "Absurdi". Arenas of a single boss are left out of the count but still go through the
        // checks below.
        if (!own.count(name)) arenas[name.substr(0, name.find('_'))]++;
        EXPECT_EQ(e.value("kind", ""), "environment");
        ASSERT_TRUE(e.contains("bossStand") && e["bossStand"].size() == 2);
        const float x = e["bossStand"][0].get<float>(), y = e["bossStand"][1].get<float>();
        EXPECT_GE(x, -1.0f);
        EXPECT_LE(x, 3.0f);
        EXPECT_GE(y, 0.0f);
        EXPECT_LT(y, 1.0f);
        EXPECT_NE(name.find("_BossMain_"), std::string::npos);
    }
    // Indexing the map adds a subject that had no arena with a count of 0, so it fails here
    // instead of going unnoticed.
    for (const std::string& subject : kSubjects) EXPECT_EQ(arenas[subject], 1) << subject;
    // After the loop above the map holds every known subject, so a larger size means an arena was
    // found under some other name.
    EXPECT_EQ(arenas.size(), kSubjects.size());
}

TEST(SceneryBTest, EveryIconRasterisesWithOpaquePixels) {
    const std::vector<std::string> icons = {"subject_POLITIKA",
                                            "subject_ISTORIA",
                                            "subject_MECNIEREBA",
                                            "subject_AMERIKEBI",
                                            "subject_EVROPEBI",
                                            "subject_ABSURDI",
                                            "subject_EKONOMIKA",
                                            "subject_JANDACVA",
                                            "subject_KIBER_USAFRTXOEBA",
                                            "coin",
                                            "heart",
                                            "timer",
                                            "sound_on",
                                            "sound_off",
                                            "vibration_on",
                                            "vibration_off",
                                            "home",
                                            "restart",
                                            "play",
                                            "share",
                                            "leaderboard",
                                            "settings",
                                            "shop",
                                            "brain",
                                            "info",
                                            "close",
                                            "back",
                                            "check",
                                            "cross",
                                            "no_connection",
                                            "trophy",
                                            "language"};
    for (const std::string& name : icons) {
        SCOPED_TRACE(name);
        // The pointer carries SDL's own release function, so the surface is freed on each pass and
        // also when an ASSERT leaves the test early.
        std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> loaded(
            IMG_Load((kIcons + name + ".svg").c_str()), SDL_FreeSurface);
        ASSERT_NE(loaded, nullptr) << IMG_GetError();
        ASSERT_GT(loaded->w, 0);
        ASSERT_GT(loaded->h, 0);
        // Brings whatever format the loader chose to bytes in the order red, green, blue, alpha,
        // which the pixel loop relies on. This is a second surface with its own release.
        std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> s(
            SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0), SDL_FreeSurface);
        ASSERT_NE(s, nullptr);
        int opaque = 0;
        for (int y = 0; y < s->h; ++y) {
            // Rows are reached by pitch, the length of a row in bytes, because a row may be padded
            // beyond its width times 4.
            const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
            // Byte 3 of each pixel is its alpha. Above 200 out of 255 counts as opaque, which
            // leaves out the fainter pixels of smoothed edges.
            for (int x = 0; x < s->w; ++x) opaque += row[x * 4 + 3] > 200 ? 1 : 0;
        }
        // A readable glyph covers a fair part of its square.
        EXPECT_GT(opaque, s->w * s->h / 10);
    }
}

}  // namespace
