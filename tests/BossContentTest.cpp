// What the content validator asks of the bosses: every animation each boss class plays on each
// of its skeletons, and every template the scenery pieces carry, each fault with its path. The
// assets are a copy of the shipped ones with one fault of each kind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/json/Json.h"
#include "engine/platform/DataDir.h"
#include "engine/text/AssetsDir.h"
#include "game/scene/ContentValidator.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

std::string Joined(const std::vector<std::string>& faults) {
    std::string s;
    for (const auto& f : faults) s += f + "\n";
    return s;
}

bool Mentions(const std::vector<std::string>& faults, const std::string& a, const std::string& b) {
    for (const auto& f : faults)
        if (f.find(a) != std::string::npos && f.find(b) != std::string::npos) return true;
    return false;
}

TEST(BossContent, TheShippedBossesHaveEverythingTheirClassesPlay) {
    auto report = pelko::ValidateContent(eng::FindContentDir(), eng::FindAssetsDir());
    EXPECT_TRUE(report.faults.empty()) << Joined(report.faults);
}

TEST(BossContent, AMissingAnimationSkeletonOrPropTemplateIsNamedWithItsPath) {
    pelko::test::TempDir dir("pelko-bosses");
    const fs::path assets = dir.Path() / "assets";
    fs::create_directories(assets);
    fs::copy(eng::FindAssetsDir() / "rigs", assets / "rigs", fs::copy_options::recursive);
    fs::copy(eng::FindAssetsDir() / "scenery", assets / "scenery", fs::copy_options::recursive);

    // The saucer cannot beam up, Brakov cannot stagger, the double is gone.
    for (auto [file, anim] : {std::pair{"alien_ship.json", "UP"}, {"brakov.json", "Predeath"}}) {
        eng::ordered_json rig = eng::ParseJsonFile(assets / "rigs" / file);
        rig["animations"].erase(anim);
        std::ofstream(assets / "rigs" / file) << rig.dump(1);
    }
    fs::remove(assets / "rigs" / "dr_evil_small.json");
    // A coin placed from a template nobody made.
    const fs::path manifest = assets / "scenery" / "manifest_a.json";
    eng::ordered_json m = eng::ParseJsonFile(manifest);
    m["Politika_Level_0"]["props"] =
        eng::ordered_json::array({{{"template", "Dinar"}, {"at", {0, 0}}}});
    std::ofstream(manifest) << m.dump(2);

    const auto f = pelko::ValidateContent(eng::FindContentDir(), assets).faults;
    EXPECT_TRUE(
        Mentions(f, "categories.MECNIEREBA.Bosses[1] (Alien.alienShip)", "has no animation \"UP\""))
        << Joined(f);
    EXPECT_TRUE(Mentions(f, "(Brakov.animator)", "has no animation \"Predeath\"")) << Joined(f);
    EXPECT_TRUE(
        Mentions(f, "categories.AMERIKEBI.Bosses[1] (DrEvil.smallDrEvil)", "has no skeleton"))
        << Joined(f);
    EXPECT_TRUE(Mentions(f, "manifest_a.json: Politika_Level_0.props[0]", "no template \"Dinar\""))
        << Joined(f);
}

// A boss's own arenas: for a boss the subject draws, boss arenas all, none wider than the
// subject's own (the boss would come later), never an empty list.
TEST(BossContent, ABosssOwnArenasAreCheckedWithTheirPath) {
    pelko::test::TempDir dir("pelko-arenas");
    const fs::path content = eng::FindContentDir();
    eng::ordered_json data = eng::ParseJsonFile(content / "game_data.json");
    auto& cats = data["categories"];
    auto list = [](const char* t) { return eng::ordered_json::array({t}); };
    cats["MECNIEREBA"]["BossArenas"]["Corona"] = list("Mecniereba_BossMain_Sky");
    cats["ABSURDI"]["BossArenas"]["Alien"] = list("Absurdi_Level_0");
    cats["POLITIKA"]["BossArenas"]["Gorvat"] = list("Absurdi_BossMain_Sky");
    cats["ISTORIA"]["BossArenas"]["Brakov"] = eng::ordered_json::array();
    cats["EVROPEBI"]["BossArenas"]["Zemlar"] = list("Nowhere");
    std::ofstream(dir / "game_data.json") << data.dump(2);
    for (const char* file : {"locale.json", "achievements.json"})
        fs::copy_file(content / file, dir / file);
    fs::copy(content / "questions", dir.Path() / "questions", fs::copy_options::recursive);

    const auto f = pelko::ValidateContent(dir.Path(), eng::FindAssetsDir()).faults;
    struct Case {
        const char* at;
        const char* fault;
    };
    const Case cases[] = {
        {"categories.MECNIEREBA.BossArenas.Corona: ", "is not one of the subject's Bosses"},
        {"categories.ABSURDI.BossArenas.Alien[0]: ", "is not marked as the boss arena"},
        {"categories.POLITIKA.BossArenas.Gorvat[0]: ",
         "is 8 wide, wider than the subject's arenas (7)"},
        {"categories.ISTORIA.BossArenas.Brakov: ", "must not be empty"},
        {"categories.EVROPEBI.BossArenas.Zemlar[0]: ", "no template \"Nowhere\""},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Mentions(f, c.at, c.fault)) << c.at << "\n" << Joined(f);
    EXPECT_EQ(f.size(), std::size(cases)) << Joined(f);
}

}  // namespace
