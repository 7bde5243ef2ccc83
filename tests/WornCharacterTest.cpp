// The character a player wears (the one chosen in the shop) is their figure wherever their own
// figure stands: the greeting, the share card and the relax head, played through the real scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/anim/Armature.h"
#include "engine/anim/RigData.h"
#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "engine/services/Doubles.h"
#include "engine/services/ServiceRegistry.h"
#include "engine/text/AssetsDir.h"
#include "game/characters/PlayableCharacters.h"
#include "game/core/GameData.h"
#include "game/core/GameManager.h"
#include "game/meta/ShareConfirmation.h"
#include "game/meta/ShopManager.h"
#include "game/scene/ModeScenes.h"
#include "game/scene/QuizScene.h"
#include "game/ui/RelaxModeHead.h"
#include "game/ui/UIController.h"
#include "tests/support/QuizHarness.h"

namespace {

using pelko::test::Active;

// Stores the shop's character `name` as bought and worn; its index in the shop.
int Wear(pelko::test::Quiz& quiz, const std::string& name) {
    const auto* tab = quiz.gm->gameData->shopItems.Find(pelko::shopTabsTypes::Character);
    // -1 stands for a missing tab as well as for an unknown name, so callers assert that the
    // result is at least 0 before going on.
    if (!tab) return -1;
    for (std::size_t i = 0; i < tab->TabData.size(); ++i) {
        if (tab->TabData[i].prefab.name != name) continue;
        const int type = static_cast<int>(pelko::shopTabsTypes::Character);
        // Bought and chosen are two separate keys. The transaction stores them together, so the
        // shop does not see a chosen character that is still locked.
        eng::PrefsTransaction tx;
        pelko::ShopManager::SetShopItemUnlockStatus(type, static_cast<int>(i), true);
        eng::Prefs::SetInt(pelko::ShopManager::LastSelectedItemIndexKey(type), static_cast<int>(i));
        tx.Commit();
        return static_cast<int>(i);
    }
    return -1;
}

// Gives null when the panel, the child or its armature is missing, so a test needs one assert for
// the whole path.
eng::Armature* FigureIn(eng::GameObject* panel, const char* path) {
    eng::GameObject* o = panel ? panel->FindChild(path) : nullptr;
    return o ? o->GetComponent<eng::Armature>() : nullptr;
}

TEST(WornCharacter, TheGreetingAndTheShareCardShowTheCharacterThePlayerWears) {
    pelko::test::QuizOptions o;
    o.loginAtStart = true;
    // Runs before the scene is there, so the scene finds the fakes in the registry from its start
    // and the test needs no real network, sign-in or share sheet.
    o.beforeScene = [](eng::Engine& engine) {
        auto& reg = engine.EmplaceSystem<eng::services::ServiceRegistry>();
        reg.social = std::make_shared<eng::services::FakeSocialNetwork>();
        reg.apple = std::make_shared<eng::services::FakeAppleSignIn>();
        reg.games = std::make_shared<eng::services::FakeGameServices>();
        reg.share = std::make_shared<eng::services::RecordingShareSheet>();
    };
    pelko::test::Quiz quiz = pelko::test::OpenQuiz(o);
    ASSERT_TRUE(quiz.WaitForContent());
    eng::Engine& e = quiz.engine();
    // Stored before the guest button is tapped, because the greeting that follows has to show this
    // character already.
    ASSERT_GE(Wear(quiz, "Pelko_Nino"), 0);
    ASSERT_TRUE(e.RunUntil([&] { return Active(quiz.ui->LoginPanel); }, 10));
    pelko::test::TapCentre(quiz, quiz.ui->LoginPanel->FindChild("Card/GuestButton"), 0.4f);
    ASSERT_TRUE(Active(quiz.ui->IntroPanel));
    eng::Armature* greeting = FigureIn(quiz.ui->IntroPanel.Get(), "Card/IntroFigure");
    ASSERT_TRUE(greeting);
    EXPECT_EQ(greeting->skinName(), "nino");
    EXPECT_EQ(greeting->LastAnimationName(), "walk") << "the figure still walks";
    pelko::test::TapCentre(quiz, quiz.ui->IntroPanel->FindChild("Card/ContinueButton"), 0.4f);

    // The share card, and again after the player changes back to Pelko.
    quiz.ui->shareConfirmation->writeCard = false;
    // The second pass proves that the figure is dressed anew when the card opens again: one
    // dressed only the first time would still be Nino.
    for (const char* worn : {"Pelko_Nino", "Pelko"}) {
        SCOPED_TRACE(worn);
        ASSERT_GE(Wear(quiz, worn), 0);
        quiz.ui->AcceptShare();
        ASSERT_TRUE(e.RunUntil([&] { return Active(quiz.ui->shareConfirmation->panel); }, 5));
        eng::Armature* card =
            FigureIn(quiz.ui->shareConfirmation->panel.Get(), "Card/ShareCard/CardFigure");
        ASSERT_TRUE(card);
        EXPECT_EQ(card->skinName(), pelko::SkinOfTemplate(worn));
        // Hidden again so that RunUntil in the next pass waits for a new opening. With the panel
        // left active it would return at once.
        quiz.ui->shareConfirmation->panel->SetActive(false);
        e.RunSeconds(0.2f);
    }
}

TEST(WornCharacter, TheRelaxHeadIsTheWornCharactersHead) {
    pelko::test::Quiz quiz = pelko::test::OpenQuiz();
    ASSERT_TRUE(quiz.WaitForContent());
    eng::Engine& e = quiz.engine();
    // Worn while still in the quiz scene. The head stands in another scene, so the choice has to
    // reach it through the store.
    ASSERT_GE(Wear(quiz, "Pelko_Roboti"), 0);
    pelko::test::TapCentre(quiz, quiz.ui->StartTheGamePanel->FindChild("RelaxButton"), 0.4f);
    ASSERT_EQ(e.CurrentSceneName(), pelko::kRelaxSceneName);
    // Looked up in the scene that is current after the tap, since `quiz.ui` belongs to the quiz
    // scene.
    auto* head = e.GetScene().FindObjectOfType<pelko::RelaxModeHead>();
    ASSERT_TRUE(head);
    EXPECT_EQ(head->look, "roboti");
}

// Compares the data files directly, with no engine: a skin added to the hero rig without one of
// the same name on the relax head fails here, before a player could wear it.
TEST(WornCharacter, EveryCharacterOfTheShopHasItsRelaxHead) {
    const std::filesystem::path rigs = eng::FindAssetsDir() / "rigs";
    auto hero = eng::RigData::LoadWithSkins(rigs / "pelko.json", rigs / "pelko_skins.json");
    auto head = eng::RigData::Load(rigs / "relax_head.json");
    ASSERT_TRUE(hero && head);
    // Without this, an empty skin list would let the loop below pass with nothing checked.
    ASSERT_FALSE(hero->skins.empty());
    for (const auto& [skin, data] : hero->skins) EXPECT_TRUE(head->FindSkin(skin)) << skin;
    // And the shop sells no one the skins do not know.
    pelko::GameData data = pelko::GameData::Load(eng::FindContentDir() / "game_data.json");
    const auto* tab = data.shopItems.Find(pelko::shopTabsTypes::Character);
    ASSERT_TRUE(tab);
    for (const auto& item : tab->TabData) {
        const std::string skin = pelko::SkinOfTemplate(item.prefab.name);
        // An empty name means the template asks for no skin of its own, so there is none to look
        // up on the head.
        if (!skin.empty()) {
            EXPECT_TRUE(head->FindSkin(skin)) << item.prefab.name;
        }
    }
}

}  // namespace
