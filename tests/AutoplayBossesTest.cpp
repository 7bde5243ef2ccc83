// The bot's second summary line: per boss, fights won by the player out of fights, the same
// for the same seed, and adding up to the beaten bosses of the first line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/Time.h"
#include "game/scene/AutoplayBot.h"
#include "tests/support/QuizHarness.h"

namespace {

const std::filesystem::path kFixture = std::filesystem::path(PELKO_TEST_FIXTURES) / "quiz";

pelko::AutoplayTotals Play(std::uint64_t seed) {
    pelko::test::QuizOptions o;
    o.contentDir = kFixture;
    auto quiz = pelko::test::OpenQuiz(o);
    auto* bot = quiz.engine().GetScene().CreateObject("bot")->AddComponent<pelko::AutoplayBot>();
    bot->settings.games = 3;
    bot->settings.accuracy = 0.8;
    bot->settings.maxLevels = 3;
    bot->settings.seed = seed;
    EXPECT_TRUE(quiz.engine().RunUntil([bot] { return bot->done(); }, 5000.0f));
    return bot->totals();
}

TEST(AutoplayBosses, TheSecondLineCountsEveryFightAndRepeatsForItsSeed) {
    pelko::AutoplayTotals a = Play(7);
    pelko::AutoplayTotals b = Play(7);
    const std::string line = pelko::AutoplayBossSummary(a);
    EXPECT_EQ(line, pelko::AutoplayBossSummary(b));
    EXPECT_EQ(line.rfind("autoplay bosses:", 0), 0u) << line;
    int won = 0, fought = 0;
    for (const auto& [name, fights] : a.bossFights) {
        EXPECT_NE(line.find(" " + name + "=" + std::to_string(fights.first) + "/" +
                            std::to_string(fights.second)),
                  std::string::npos)
            << line;
        EXPECT_LE(fights.first, fights.second) << name;
        won += fights.first;
        fought += fights.second;
    }
    EXPECT_EQ(won, a.bossesDefeated);
    EXPECT_GE(fought, a.bossesDefeated);
    EXPECT_GT(fought, 0);
}

}  // namespace
