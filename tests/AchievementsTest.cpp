// Achievements on the real quiz scene: tiers unlocked by a beaten boss, a combo milestone and a
// purchase, the message that scales in and out, the list's bars, and records that are refused.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiEventSystem.h"
#include "engine/ui/UiText.h"
#include "game/core/AppData.h"
#include "game/core/GameManager.h"
#include "game/meta/AchievementManager.h"
#include "game/meta/AchievementUI.h"
#include "game/meta/ShopItemInfo.h"
#include "game/meta/ShopManager.h"
#include "game/ui/UIController.h"
#include "tests/support/QuizHarness.h"

namespace {

using pelko::AchievementManager;
using pelko::AppData;
using pelko::test::Active;

// Drives the achievement manager of an opened quiz through the game's own data setters, then reads
// back the stored tier, the unlock message and the list entries. Setting a boss or combo count
// runs the achievement check at once, so a status can be read on the next line, while the
// message's animation and the panels need the engine to run for a while. A refused setup step is
// fatal, so no test body runs without content and a manager. The last test needs no scene: it
// parses records from a string and hands them to a manager of its own.
class AchievementsTest : public ::testing::Test {
protected:
    void SetUp() override {
        quiz = pelko::test::OpenQuiz();
        ASSERT_TRUE(quiz.WaitForContent());
        manager = AchievementManager::Instance();
        ASSERT_TRUE(manager);
        // The tests index this list and the UI entries by position, so the order matters as much
        // as the count: 0 is Warrior, 1 Combo, 2 Chameleon.
        ASSERT_EQ(manager->achievements.size(), 3u);  // Warrior, Combo, Chameleon
    }
    // The pref under an achievement's id holds the zero-based index of the last tier unlocked. The
    // default of -1 therefore reads as none yet, distinct from 0, the first tier.
    int Status(const char* id) { return eng::Prefs::GetInt(id, -1); }
    std::string Message() { return manager->achievementMessageDisplayDescription->text(); }
    float Scale() { return manager->achievementMessageDisplay->transform().LocalScale().x; }

    pelko::test::Quiz quiz;
    AchievementManager* manager = nullptr;
};

TEST_F(AchievementsTest, AFreshInstallShowsEveryFirstTierAndItsCount) {
    ASSERT_EQ(manager->UI_Elements.size(), 3u);
    // The number after the name counts down to 1 at the last tier: with three tiers the first
    // shows 3, the second 2 and the third 1.
    EXPECT_EQ(manager->UI_Elements[0]->nameText->text(), "მეომარი 3");
    EXPECT_EQ(manager->UI_Elements[0]->displayImage->sprite().name, "medal_sword_bronze");
    EXPECT_EQ(manager->UI_Elements[0]->progressSlider->fillAmount, 0.0f);
    EXPECT_TRUE(manager->UI_Elements[0]->selectedOutline->activeSelf());
    EXPECT_FALSE(manager->UI_Elements[1]->selectedOutline->activeSelf());
    EXPECT_EQ(manager->description->text(), "დაამარცხე პირველი ბოსი.");
}

TEST_F(AchievementsTest, ABeatenBossUnlocksInTheSameFrameAndTheMessageComesAndGoes) {
    // No frame is stepped between this call and the checks below, so the unlock and its message
    // must both happen inside the setter.
    AppData::SetbossesDefeated(1);
    EXPECT_EQ(Status("Warrior"), 0);
    ASSERT_TRUE(manager->messageShowing());
    EXPECT_TRUE(Active(manager->achievementMessageDisplay));
    EXPECT_EQ(Message(), "მეომარი 3: დაამარცხე პირველი ბოსი.");
    EXPECT_EQ(manager->achievementMessageDisplayImage->sprite().name, "medal_sword_bronze");
    quiz.engine().RunSeconds(0.4f);  // grown to full size
    EXPECT_NEAR(Scale(), 1.0f, 1e-3f);
    // The times add up from the unlock: full size at 0.4 s, already shrinking at 3.4 s, hidden by
    // 3.9 s.
    quiz.engine().RunSeconds(3.0f);  // shrinking
    EXPECT_LT(Scale(), 1.0f);
    quiz.engine().RunSeconds(0.5f);
    EXPECT_FALSE(Active(manager->achievementMessageDisplay));
    EXPECT_FALSE(manager->messageShowing());
    // Progress toward the next tier: 3 of 5 bosses, on the next refresh of the list.
    AppData::SetbossesDefeated(3);
    EXPECT_EQ(Status("Warrior"), 0);
    // Selecting an entry brings its bar and description up to date for the next tier, 3 / 5 = 0.6.
    // The name and picture are checked only after the full refresh below.
    manager->ChangeSelection(0);
    EXPECT_FLOAT_EQ(manager->UI_Elements[0]->progressSlider->fillAmount, 0.6f);
    EXPECT_EQ(manager->description->text(), "დაამარცხე 5 ბოსი.");
    manager->RefreshAchievementsUI();
    EXPECT_EQ(manager->UI_Elements[0]->nameText->text(), "მეომარი 2");
    EXPECT_EQ(manager->UI_Elements[0]->displayImage->sprite().name, "medal_sword_silver");
}

TEST_F(AchievementsTest, AJumpPastTwoTiersUnlocksOneTierPerCheck) {
    // Seven bosses meet the first two conditions, 1 and 5, but not the third, 15. One check moves
    // up a single tier, so the status goes from -1 to 0 here and reaches 1 only on the next call.
    AppData::SetbossesDefeated(7);
    EXPECT_EQ(Status("Warrior"), 0);
    // The same value again still runs a check; a setter that skipped unchanged values would leave
    // the second tier locked.
    AppData::SetbossesDefeated(7);
    EXPECT_EQ(Status("Warrior"), 1);
    AppData::SetbossesDefeated(100);
    AppData::SetbossesDefeated(100);
    EXPECT_EQ(Status("Warrior"), 2);
    // All unlocked: progress 1, never again, the last tier's description and number 1.
    AppData::SetbossesDefeated(200);
    EXPECT_EQ(Status("Warrior"), 2);
    // With no tier left, progress is a flat 1 and not 200 / 15.
    EXPECT_EQ(manager->achievements[0]->GetProgress(), 1.0f);
    EXPECT_EQ(manager->achievements[0]->GetDescription("Georgian"), "დაამარცხე 15 ბოსი.");
    manager->RefreshAchievementsUI();
    EXPECT_EQ(manager->UI_Elements[0]->nameText->text(), "მეომარი 1");
}

TEST_F(AchievementsTest, AComboMilestoneUnlocksItsTier) {
    // Counts are kept per combo text. This tier needs 3 of this one, so 2 leaves the status at -1.
    AppData::SetComboCount("შესანიშნავია!", 2);
    EXPECT_EQ(Status("Combo"), -1);
    AppData::SetComboCount("შესანიშნავია!", 3);
    EXPECT_EQ(Status("Combo"), 0);
    EXPECT_EQ(Message(), "კომბოს ოსტატი 3: სამჯერ უპასუხე სწორად 5 კითხვას ზედიზედ.");
    // The next tier watches another milestone.
    AppData::SetComboCount("შესანიშნავია!", 50);
    EXPECT_EQ(Status("Combo"), 0);
    AppData::SetComboCount("საოცარია!", 2);
    EXPECT_EQ(Status("Combo"), 1);
}

TEST_F(AchievementsTest, ABoughtCharacterUnlocksTheChameleonButPelkoDoesNotCount) {
    pelko::ShopManager* shop = quiz.gm->shopManager.As<pelko::ShopManager>();
    AppData::SetbossesDefeated(0);
    EXPECT_EQ(pelko::Chameleon::OwnedCharacters(), 0);  // Pelko is owned but not counted
    AppData::SetcurrentMoney(150);
    quiz.ui->StartTheGamePanel->FindChild("ShopButton")->GetComponent<eng::UiButton>()->Click();
    shop->FindTab(pelko::shopTabsTypes::Character)->ItemUIs[1]->button->Click();
    // The click on the item only raises the question; the purchase, and with it the unlock, waits
    // for ConfirmPurchase.
    ASSERT_TRUE(shop->asking());  // the shop asks before spending
    shop->ConfirmPurchase();
    EXPECT_EQ(Status("Chameleon"), 0);
    EXPECT_EQ(Message(), "ქამელეონი 3: იყიდე პირველი პერსონაჟი.");
}

TEST_F(AchievementsTest, TwoUnlocksInOneCheckShowTheLaterOne) {
    // Writing the pref directly goes round AppData's setter, so no check runs yet. The boss count
    // set next triggers one check that finds both achievements due.
    eng::Prefs::SetInt("ComboData_შესანიშნავია!", 3);  // counted, not yet checked
    AppData::SetbossesDefeated(1);
    EXPECT_EQ(Status("Warrior"), 0);
    EXPECT_EQ(Status("Combo"), 0);
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // message begins with the Combo name. There is one message, and Combo comes after Warrior in
    // the list, so its text is the one left.
    EXPECT_EQ(Message().rfind("კომბოს ოსტატი 3", 0), 0u);
}

TEST_F(AchievementsTest, TheListAndTheSettingsOpenByKeyAndEscapeClosesThem) {
    eng::UiEventSystem* input = eng::UiEventSystem::Current();
    ASSERT_TRUE(input);
    // The list's panel, the parent of its entries' container.
    eng::GameObject* list = &manager->achievementsParentOnUI->transform().Parent()->gameObject();
    ASSERT_TRUE(list);
    input->SimulateKey(SDLK_a);
    quiz.engine().RunSeconds(0.2f);
    ASSERT_TRUE(list->activeInHierarchy());
    EXPECT_FALSE(quiz.ui->StartTheGamePanel->activeSelf());  // hidden under the list
    std::set<pelko::AchievementUI*> reached;
    // Eight presses for three entries leave room for other buttons in the Tab order and for
    // wrapping round; the set ignores entries reached twice.
    for (int i = 0; i < 8; ++i) {
        input->SimulateKey(SDLK_TAB);
        quiz.engine().Step();
        if (eng::UiButton* f = input->focused())
            if (auto* entry = f->gameObject().GetComponent<pelko::AchievementUI>())
                reached.insert(entry);
    }
    EXPECT_EQ(reached.size(), 3u);
    input->SimulateKey(SDLK_RETURN);  // selects the focused entry
    quiz.engine().Step();
    input->SimulateKey(SDLK_ESCAPE);
    quiz.engine().RunSeconds(0.2f);
    EXPECT_FALSE(list->activeInHierarchy());
    EXPECT_TRUE(quiz.ui->StartTheGamePanel->activeSelf());
    // The settings: the gear, Enter on the sound switch, Escape.
    quiz.ui->StartTheGamePanel->FindChild("SettingsButton")->GetComponent<eng::UiButton>()->Click();
    quiz.engine().RunSeconds(0.2f);
    // Begins with some listed button so that, if no active sound switch is found, the name check
    // below fails with a readable message.
    auto* sound = eng::UiButton::All().front();
    // The name alone is not enough: a button inside a hidden panel is listed too, so it must also
    // be active in the hierarchy.
    for (eng::UiButton* b : eng::UiButton::All())
        if (b->gameObject().name() == "SoundButton" && b->gameObject().activeInHierarchy())
            sound = b;
    ASSERT_EQ(sound->gameObject().name(), "SoundButton");
    input->SetFocus(sound);
    input->SimulateKey(SDLK_RETURN);
    quiz.engine().RunSeconds(0.2f);
    EXPECT_EQ(AppData::Sound(), -1.0f);
    input->SimulateKey(SDLK_ESCAPE);
    quiz.engine().RunSeconds(0.2f);
    EXPECT_FALSE(sound->gameObject().activeInHierarchy());
}

TEST(AchievementRecords, FaultyRecordsAreLeftOutWithTheirFaults) {
    // The first four records each carry the fault they are named for, and the fifth is whole. The
    // first three also lack Latin names, so they have more than one fault.
    const char* doc = R"({"achievements": [
      {"kind": "Warrior", "id": "NoTiers", "displayNames": {"Georgian": {"text": "ა"}}},
      {"kind": "Warrior", "id": "Zero", "displayNames": {"Georgian": {"text": "ა"}},
       "achievements": [{"ConditionCount": 0, "descriptions": {"Georgian": {"text": "ა"}}}]},
      {"kind": "ComboAchievement", "id": "FewTexts", "displayNames": {"Georgian": {"text": "ა"}},
       "combosToLookAt": ["კარგია!"],
       "achievements": [{"ConditionCount": 1, "descriptions": {"Georgian": {"text": "ა"}}},
                        {"ConditionCount": 2, "descriptions": {"Georgian": {"text": "ბ"}}}]},
      {"kind": "Chameleon", "id": "NoLatin", "displayNames": {"Georgian": {"text": "ა"}},
       "achievements": [{"ConditionCount": 1, "descriptions": {"Georgian": {"text": "ა"}}}]},
      {"kind": "Chameleon", "id": "Sound", "displayNames": {"Georgian": {"text": "ა"}, "Latin": {"text": "a"}},
       "achievements": [{"ConditionCount": 1, "descriptions": {"Georgian": {"text": "ა"}, "Latin": {"text": "a"}}}]}
    ]})";
    // Parsing keeps all five: these faults are found later, by AchievementFaults, and do not stop
    // the parse.
    auto list = pelko::ParseAchievements(eng::ordered_json::parse(doc), "test.json");
    ASSERT_EQ(list.size(), 5u);
    struct Case {
        const char* id;
        const char* fault;
    } cases[] = {{"NoTiers", "no tiers"},
                 {"Zero", "condition count must be above 0"},
                 {"FewTexts", "2 tiers but 1 combo texts"},
                 {"NoLatin", "no name in Latin"}};
    const std::vector<std::string> languages{"Georgian", "Latin"}, combos{"კარგია!"};
    for (const Case& c : cases) {
        auto it = std::find_if(list.begin(), list.end(), [&](auto& a) { return a->id == c.id; });
        ASSERT_NE(it, list.end());
        // The faults are joined into one string, since a record may have several and only the
        // expected one is looked for.
        std::string all;
        for (const std::string& f : pelko::AchievementFaults(**it, languages, combos))
            all += f + ";";
        EXPECT_NE(all.find(c.fault), std::string::npos) << c.id << ": " << all;
    }
    // Must exist before SetAchievements runs, or the errors logged there would be missed.
    eng::LogCapture log;
    AchievementManager m;
    m.SetAchievements(list, languages, combos);
    ASSERT_EQ(m.achievements.size(), 1u);
    EXPECT_EQ(m.achievements[0]->id, "Sound");
    EXPECT_TRUE(log.Contains("\"Zero\" is left out", eng::LogLevel::Error));
    // An unknown kind is treated more strictly than the faults above: the parse itself throws, so
    // no list comes back at all.
    EXPECT_THROW(
        pelko::ParseAchievements(
            eng::ordered_json::parse(R"({"achievements": [{"kind": "Mage", "id": "x"}]})"), "t"),
        eng::JsonError);
}

}  // namespace
