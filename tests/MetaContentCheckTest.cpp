// The validator's checks of the shop records and the achievements: each fault named with its
// file and member path.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/json/Json.h"
#include "engine/platform/DataDir.h"
#include "engine/text/AssetsDir.h"
#include "game/scene/ContentValidator.h"
#include "support/TempDir.h"

namespace {

// Puts one fault on each line, so a failed expectation can print the whole list the validator
// returned.
std::string Joined(const std::vector<std::string>& faults) {
    std::string s;
    for (const auto& f : faults) s += f + "\n";
    return s;
}

// Plants eleven faults in a parsed copy of the real content, writes that copy to a temporary
// directory and validates it there, so the source files stay unchanged. The shop edits each hit a
// different item, which keeps the index in a reported path tied to a single edit.
TEST(MetaContentCheck, ShopAndAchievementFaultsAreNamed) {
    pelko::test::TempDir dir("pelko-content");
    const auto content = eng::FindContentDir();
    eng::ordered_json data = eng::ParseJsonFile(content / "game_data.json");
    auto& items = data["shopItems"]["Character"]["TabData"];
    items[0]["unlocked"] = false;
    items[1]["price"] = -5;
    items[2]["displayNames"].erase("Latin");
    items[3]["prefab"] = "Nobody";
    items[4]["UI_Icon"] = "no_such_icon";
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the validator reads it.
    std::ofstream(dir / "game_data.json") << data.dump(2);
    eng::ordered_json ach = eng::ParseJsonFile(content / "achievements.json");
    auto& list = ach["achievements"];
    list[0]["achievements"] = eng::ordered_json::array();
    // This one edit yields two faults: two texts no longer match the three tiers, and the second
    // text is not a configured milestone.
    list[1]["combosToLookAt"] = eng::ordered_json::array({"შესანიშნავია!", "ჯადო!"});
    // The three edits of this achievement go to different tiers. Tiers are reported counting from
    // zero, so index 1 here is "tier 1" in the message.
    list[2]["achievements"][1]["ConditionCount"] = 0;
    list[2]["achievements"][2]["descriptions"].erase("Latin");
    list[2]["achievements"][0]["displayImage"] = "medal_cup_tin";
    std::ofstream(dir / "achievements.json") << ach.dump(2);
    // The locale and the questions are copied as they are.
    std::filesystem::copy_file(content / "locale.json", dir / "locale.json");
    std::filesystem::copy(content / "questions", dir.Path() / "questions",
                          std::filesystem::copy_options::recursive);

    const auto f = pelko::ValidateContent(dir.Path(), eng::FindAssetsDir()).faults;
    // These are fragments of the messages, not whole lines. Order does not matter, and further
    // faults would not fail the test.
    const char* expected[] = {
        "shopItems.Character.TabData[0].unlocked: the first character",
        "shopItems.Character.TabData[1].price: must not be below 0",
        "shopItems.Character.TabData[2].displayNames: no name in Latin",
        "shopItems.Character.TabData[3].prefab: no template \"Nobody\"",
        "shopItems.Character.TabData[4].UI_Icon: no picture \"no_such_icon\"",
        "achievements.json: achievements[0] (Warrior): no tiers",
        "achievements[1] (Combo): 3 tiers but 2 combo texts",
        "achievements[1] (Combo): \"ჯადო!\" is no configured combo milestone",
        "achievements[2] (Chameleon): tier 1: the condition count must be above 0",
        "achievements[2] (Chameleon): tier 2: no description in Latin",
        "achievements[2] (Chameleon).achievements[0].displayImage: no picture",
    };
    for (const char* e : expected) {
        bool found = false;
        for (const auto& line : f) found = found || line.find(e) != std::string::npos;
        EXPECT_TRUE(found) << e << "\n" << Joined(f);
    }
}

// Copies everything the other test supplies except achievements.json. A total of one fault also
// shows that the unedited files add none of their own.
TEST(MetaContentCheck, AMissingAchievementsFileIsOneFault) {
    pelko::test::TempDir dir("pelko-content");
    const auto content = eng::FindContentDir();
    for (const char* file : {"game_data.json", "locale.json"})
        std::filesystem::copy_file(content / file, dir / file);
    std::filesystem::copy(content / "questions", dir.Path() / "questions",
                          std::filesystem::copy_options::recursive);
    const auto f = pelko::ValidateContent(dir.Path(), eng::FindAssetsDir()).faults;
    // Must be an ASSERT: with an empty list the test has to stop here, because the next line reads
    // the first element.
    ASSERT_EQ(f.size(), 1u) << Joined(f);
    EXPECT_NE(f[0].find("achievements.json"), std::string::npos);
}

}  // namespace
