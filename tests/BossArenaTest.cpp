// The saucer comes down under open sky: in the lab and the cave the alien fights in an arena of
// its own, every other boss of those subjects in the subject's arena. Played in the whole quiz
// scene, headless, with the shipped arena lists put into the quick fixture (six seconds to the
// boss).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "engine/core/Time.h"
#include "engine/platform/DataDir.h"
#include "game/characters/Boss.h"
#include "game/core/GameManager.h"
#include "game/ui/UIController.h"
#include "game/world/Scroller.h"
#include "game/world/ScrollingPart.h"
#include "tests/support/QuizHarness.h"

namespace {

using pelko::GameSubjectType;
using pelko::TemplateRef;
using pelko::test::Active;

const std::filesystem::path kFixture = std::filesystem::path(PELKO_TEST_FIXTURES) / "quiz";

struct ArenaCase {
    GameSubjectType subject;
    const char* boss;
    const char* arena;
};

std::ostream& operator<<(std::ostream& os, const ArenaCase& c) {
    return os << pelko::ToString(c.subject) << "/" << c.boss;
}

const ArenaCase kArenas[] = {
    {GameSubjectType::MECNIEREBA, "Alien", "Mecniereba_BossMain_Sky"},
    {GameSubjectType::MECNIEREBA, "Terminator", "Mecniereba_BossMain_0"},
    {GameSubjectType::MECNIEREBA, "Smegol", "Mecniereba_BossMain_0"},
    {GameSubjectType::ABSURDI, "Alien", "Absurdi_BossMain_Sky"},
    {GameSubjectType::ABSURDI, "Corona", "Absurdi_BossMain_0"},
    {GameSubjectType::ABSURDI, "Smegol", "Absurdi_BossMain_0"},
};

struct Fight {
    std::string arena;
    bool arenaAtBound = false;  // its right edge stopped at the right bound
    float arrival = -1.0f;      // game seconds from "Boss Fight Incoming" to the world stopping
};

// Plays `subject` with the shipped scenery lists and `boss` alone, answering every statement
// rightly, until the boss's question can be answered. `ownArenas` false drops the subject's
// boss-specific arenas.
Fight PlayToBossQuestion(GameSubjectType subject, const std::string& boss, bool ownArenas) {
    const auto shipped =
        pelko::GameData::Load(eng::FindContentDir() / "game_data.json").categories.At(subject);
    auto data =
        std::make_shared<pelko::GameData>(pelko::GameData::Load(kFixture / "game_data.json"));
    auto& c = data->categories.At(subject);
    c.BossMainPrefabs = shipped.BossMainPrefabs;
    c.BossLevelPrefabs = shipped.BossLevelPrefabs;
    c.BossArenas = ownArenas ? shipped.BossArenas : decltype(c.BossArenas){};
    c.Bosses = {TemplateRef{boss}};
    pelko::test::QuizOptions o;
    o.contentDir = kFixture;
    o.gameData = data;
    auto quiz = pelko::test::OpenQuiz(o);
    Fight fight;
    if (!quiz.gm || !quiz.ui || !quiz.WaitForContent()) return fight;
    pelko::GameManager* gm = quiz.gm;
    pelko::UIController* ui = quiz.ui;
    ui->GameSelect();
    ui->GamePlayStart(static_cast<int>(subject));
    float incoming = -1.0f;
    bool asked = quiz.engine().RunUntil(
        [&] {
            if (Active(ui->QuestionDisplayPanel) && gm->currentQuestion())
                ui->AnswerQuestionGM(gm->currentQuestion()->Answer);
            if (gm->isBossFight() && incoming < 0.0f) incoming = eng::Time::GameTime();
            if (incoming >= 0.0f && fight.arrival < 0.0f && !gm->isMoving())
                fight.arrival = eng::Time::GameTime() - incoming;
            return Active(ui->BossQuestionDisplayPanel) &&
                   ui->BossQuestionAnswers[0].AnswerButton->interactable();
        },
        120.0f);
    if (!asked || !gm->environment || !gm->environment.As<pelko::Scroller>()->mainPart)
        return fight;
    const pelko::ScrollingPart& arena = *gm->environment.As<pelko::Scroller>()->mainPart;
    EXPECT_TRUE(arena.isBoss);
    EXPECT_EQ(gm->currentBoss ? gm->currentBoss->gameObject().name() : "", boss);
    fight.arena = arena.gameObject().name();
    // The encounter's rule: the world stops once the arena's right edge reaches the bound, so
    // the edge stands within one frame's scrolling of it.
    float bound = gm->rightBound->transform().Position().x;
    float step = gm->gameData->envMoveSpeed * (1.0f / 60.0f) + 1e-3f;
    fight.arenaAtBound = arena.RightEdgeX() <= bound + 1e-4f && arena.RightEdgeX() > bound - step;
    return fight;
}

class BossArena : public ::testing::TestWithParam<ArenaCase> {};

TEST_P(BossArena, EachBossFightsInItsArenaAndTheWorldStopsAtItsEdge) {
    const ArenaCase& c = GetParam();
    Fight fight = PlayToBossQuestion(c.subject, c.boss, true);
    EXPECT_EQ(fight.arena, c.arena);
    EXPECT_TRUE(fight.arenaAtBound);
    EXPECT_GT(fight.arrival, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(SkyForTheSaucer, BossArena, ::testing::ValuesIn(kArenas));

// The open sky costs the player no time: the saucer's arena comes in no later than the subject's
// own would for the same boss.
TEST(BossArenaTiming, TheSkyArenaArrivesNoLaterThanTheSubjectsArena) {
    for (GameSubjectType subject : {GameSubjectType::MECNIEREBA, GameSubjectType::ABSURDI}) {
        SCOPED_TRACE(pelko::ToString(subject));
        Fight sky = PlayToBossQuestion(subject, "Alien", true);
        Fight usual = PlayToBossQuestion(subject, "Alien", false);
        ASSERT_NE(sky.arena, usual.arena);
        ASSERT_GT(sky.arrival, 0.0f);
        ASSERT_GT(usual.arrival, 0.0f);
        EXPECT_LE(sky.arrival, usual.arrival + 1.0f / 60.0f);
    }
}

TEST(BossArenaLists, ABossWithoutArenasOfItsOwnFightsInTheSubjectsArenas) {
    pelko::GameData::CategoryData c;
    c.BossMainPrefabs = {TemplateRef{"Lab"}};
    c.BossArenas.Insert("Alien", std::vector<TemplateRef>{TemplateRef{"Sky"}});
    c.BossArenas.Insert("Smegol", std::vector<TemplateRef>{});
    struct Case {
        const char* boss;
        const char* arena;
    };
    for (const Case& k : {Case{"Alien", "Sky"}, Case{"Terminator", "Lab"}, Case{"Smegol", "Lab"},
                          Case{"", "Lab"}}) {
        const auto& list = c.BossMainPrefabsFor(k.boss);
        ASSERT_EQ(list.size(), 1u) << k.boss;
        EXPECT_EQ(list.front().name, k.arena) << k.boss;
    }
}

}  // namespace
