// Game records: the bot's games, recorded as a player's are, play back through the real scene
// to the same scores, boss endings and summaries; a record changed by one answer's time does
// not; and a damaged record is refused with its reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/scene/AutoplayBot.h"
#include "game/scene/GameRecord.h"
#include "game/scene/GameRecorder.h"
#include "tests/support/QuizHarness.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
// PlayAndRecord and Replay both open this folder, so a replayed run draws on the same content as
// the recorded one.
const fs::path kFixture = fs::path(PELKO_TEST_FIXTURES) / "quiz";

// Two separate accounts of one run: what the recorder wrote down and what the bot counted for
// itself. The tests hold one against the other.
struct Played {
    pelko::GameRecord record;
    pelko::AutoplayTotals totals;
};

// The one seed goes both to the quiz and to the bot, and it replaces whatever seed the settings
// carry, so a run can be repeated from the arguments alone.
Played PlayAndRecord(std::uint64_t seed, const pelko::AutoplaySettings& settings,
                     const fs::path& folder = {}) {
    pelko::test::QuizOptions o;
    o.contentDir = kFixture;
    o.seed = seed;
    auto quiz = pelko::test::OpenQuiz(o);
    eng::GameObject* obj = quiz.engine().GetScene().CreateObject("bot");
    auto* bot = obj->AddComponent<pelko::AutoplayBot>();
    bot->settings = settings;
    bot->settings.seed = seed;
    auto* recorder = obj->AddComponent<pelko::GameRecorder>();
    recorder->folder = folder;
    // Waits for both sides: the bot being done does not by itself say that the recorder has closed
    // its last game. EXPECT is used because ASSERT cannot stand in a function that returns a
    // value, so a run that hits the limit still hands back what was recorded.
    EXPECT_TRUE(quiz.engine().RunUntil(
        [bot, recorder] {
            return bot->done() &&
                   recorder->record().games.size() == static_cast<std::size_t>(bot->totals().games);
        },
        8000.0f));
    return {recorder->record(), bot->totals()};
}

// Seed, frame time and language come from the record, because its presses fit only a run set up
// the same way. A fresh recorder watches the replay, and its games are what is returned; the ones
// stored in the record give just the number to wait for.
std::vector<pelko::RecordedGame> Replay(const pelko::GameRecord& record) {
    pelko::test::QuizOptions o;
    o.contentDir = kFixture;
    o.seed = record.seed;
    o.frameTime = record.frameTime;
    o.language = record.language;
    auto quiz = pelko::test::OpenQuiz(o);
    eng::GameObject* obj = quiz.engine().GetScene().CreateObject("player");
    obj->AddComponent<pelko::RecordPlayer>()->record = record;
    auto* recorder = obj->AddComponent<pelko::GameRecorder>();
    // A changed record may never reach its last game's end: a while after its last press is
    // enough for any game to be over.
    const float limit =
        static_cast<float>(record.events.empty() ? 0.0 : record.events.back().time) + 600.0f;
    // The result is left unchecked because a changed record may end fewer games. The caller must
    // be ready for a shorter list, even an empty one.
    quiz.engine().RunUntil([&] { return recorder->record().games.size() >= record.games.size(); },
                           limit);
    return recorder->record().games;
}

// Comparing lists of summaries also checks the number and order of the games, and a failure prints
// the text of both sides.
std::vector<std::string> Summaries(const std::vector<pelko::RecordedGame>& games) {
    std::vector<std::string> out;
    for (const auto& g : games) out.push_back(pelko::RecordSummary(g));
    return out;
}

bool Has(const pelko::GameRecord& r, const std::string& press) {
    for (const auto& e : r.events)
        if (e.press == press) return true;
    return false;
}

TEST(GameRecordTest, RecordsOfBotGamesReplayToTheSameEndings) {
    struct Case {
        const char* name;
        std::uint64_t seed;
        double accuracy;
        int games;
        double pauses;
        float maxThink;
    };
    const Case cases[] = {
        {"a good player beating bosses", 7, 0.95, 2, 0.0, 3.2f},
        {"a middling one with pauses", 11, 0.8, 3, 0.25, 3.2f},
        {"a slow one running out of time", 3, 0.9, 2, 0.1, 14.0f},
        {"a poor one losing to bosses", 21, 0.55, 3, 0.0, 3.2f},
    };
    // These gather over all four cases and are checked after the loop. A new seed, accuracy or
    // think time may still replay correctly yet leave one of them false, and then the cases no
    // longer cover that ending.
    bool bossWon = false, bossLost = false, timeout = false, pause = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pelko::AutoplaySettings s;
        s.games = c.games;
        s.accuracy = c.accuracy;
        s.maxLevels = 3;
        s.pauseChance = c.pauses;
        s.maxThink = c.maxThink;
        Played played = PlayAndRecord(c.seed, s);
        ASSERT_EQ(played.record.games.size(), static_cast<std::size_t>(c.games));
        // The record's own account of each game agrees with the bot's.
        int right = 0, wrong = 0;
        for (const auto& g : played.record.games) {
            right += g.right;
            wrong += g.wrong;
            for (const std::string& end : g.bossEndings) {
                bossWon = bossWon || end.ends_with(":won");
                bossLost = bossLost || end.ends_with(":lost");
            }
            timeout = timeout || g.timeouts > 0;
        }
        // Right and wrong are compared as one sum, so this checks how many answers were counted
        // and not how they were split.
        EXPECT_EQ(right + wrong, played.totals.right + played.totals.wrong);
        int best = 0;
        for (const auto& g : played.record.games) best = std::max(best, g.score);
        EXPECT_EQ(best, played.totals.bestScore);
        pause = pause || Has(played.record, "pause");
        // Through the file format, as a record on disk or from a bug report is.
        std::string why;
        // The replay below runs on the parsed copy, while the expected summaries come from the
        // record in memory. A field lost in writing or reading that matters to play therefore
        // shows up as a different summary.
        auto read = pelko::RecordFromJson(pelko::RecordToJson(played.record), &why);
        ASSERT_TRUE(read) << why;
        EXPECT_EQ(Summaries(Replay(*read)), Summaries(played.record.games));
    }
    EXPECT_TRUE(bossWon);
    EXPECT_TRUE(bossLost);
    EXPECT_TRUE(timeout);
    EXPECT_TRUE(pause);
}

TEST(GameRecordTest, OneAnswerGivenLaterReplaysToAnotherScore) {
    pelko::AutoplaySettings s;
    s.games = 1;
    s.accuracy = 1.0;
    s.maxLevels = 1;
    Played played = PlayAndRecord(5, s);
    ASSERT_EQ(played.record.games.size(), 1u);
    pelko::GameRecord changed = played.record;
    // One statement, the second, answered a little later: less time left on it, fewer points.
    int seen = 0;
    std::size_t at = 0;
    // Zero doubles as "not found": the second answer has another press before it, so its index
    // cannot be 0. With presses start, subject, true, false and one more, seen reaches 2 at index
    // 3 and the loop stops. Leaving out the last event guarantees that at + 1 exists for the shift
    // below.
    for (std::size_t i = 0; i + 1 < changed.events.size() && at == 0; ++i)
        if ((changed.events[i].press == "true" || changed.events[i].press == "false") &&
            ++seen == 2)
            at = i;
    ASSERT_NE(at, 0u);
    // The answer has to stay ahead of the next press. With frames 100 and 110 the shift is min(20,
    // 9) = 9, giving frame 109; with a wide gap it is 20. Neighbouring frames would give 0 and
    // change nothing, which the next line catches.
    const long shift = std::min(20L, changed.events[at + 1].frame - changed.events[at].frame - 1);
    ASSERT_GT(shift, 0);
    changed.events[at].frame += shift;
    // Frame and time describe the same moment, so they move together: 9 frames at a frameTime of
    // 0.02 add 0.18.
    changed.events[at].time += shift * static_cast<double>(changed.frameTime);
    std::vector<pelko::RecordedGame> replayed = Replay(changed);
    // A late answer may throw the rest of the presses out of step so that no game ends, and that
    // counts as a difference too. The message is built only on failure, when replayed has a first
    // game to print.
    EXPECT_TRUE(replayed.empty() || replayed[0].score != played.record.games[0].score)
        << pelko::RecordSummary(replayed[0]);
    // The control: the untouched record still gives the same summaries, so the difference above
    // comes from the shifted answer and not from chance.
    EXPECT_EQ(Summaries(Replay(played.record)), Summaries(played.record.games));
}

// The data folder keeps the last games and the best one.
TEST(GameRecordTest, TheFolderKeepsTheLastGamesAndTheBest) {
    pelko::test::TempDir dir;
    const fs::path folder = dir / "records";
    pelko::AutoplaySettings s;
    s.games = 4;
    s.accuracy = 0.8;
    s.maxLevels = 1;
    Played played = PlayAndRecord(9, s, folder);
    int best = 0;
    for (const auto& g : played.record.games) best = std::max(best, g.score);
    std::vector<fs::path> games;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().starts_with("game-")) games.push_back(e.path());
    EXPECT_EQ(games.size(), 4u);
    std::ifstream in(pelko::GameRecorder::BestFile(folder));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string why;
    auto record = pelko::RecordFromJson(text, &why);
    ASSERT_TRUE(record) << why;
    // Only the score is compared, so if two of the games tie for the best, either one may be in
    // the file.
    EXPECT_EQ(record->games.back().score, best);
}

TEST(GameRecordTest, ADamagedRecordIsRefusedWithItsReason) {
    pelko::GameRecord good;
    good.language = "Georgian";
    good.subjects = {"POLITIKA"};
    // The frames rise from event to event. The cases below damage events[2], and its frame 5 is
    // refused because it would come before frame 20.
    good.events = {{10, 0.5, "start"}, {20, 1.0, "subject:POLITIKA"}, {80, 2.0, "true"}};
    // A default game writes a score of 0, which the last case looks for.
    good.games = {pelko::RecordedGame{}};
    const std::string text = pelko::RecordToJson(good);
    // The undamaged text must be accepted first, or the refusals below would prove nothing. It
    // also shows that the reason may be left out.
    ASSERT_TRUE(pelko::RecordFromJson(text, nullptr));
    struct Case {
        std::string from, to, reason;
    };
    // The searches depend on the exact layout RecordToJson writes, spaces and line breaks
    // included. The closing bracket after POLITIKA ties that case to the end of a list.
    const Case cases[] = {
        {"\"format\": 1", "\"format\": 2", "format"},
        {"\"press\": \"true\"", "\"press\": \"rm -rf\"", "events[2].press"},
        {"\"frame\": 80", "\"frame\": 5", "events[2].frame"},
        {"\"frameTime\"", "\"frameTim\"", "frameTime"},
        {"\"POLITIKA\"\n ]", "\"NOWHERE\"\n ]", "subjects"},
        {"\"score\": 0", "\"score\": -5", "score"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from + " -> " + c.to);
        std::string bad = text;
        auto at = bad.find(c.from);
        // Without this, a change in the written layout would leave the text undamaged.
        ASSERT_NE(at, std::string::npos) << text;
        bad.replace(at, c.from.size(), c.to);
        std::string why;
        EXPECT_FALSE(pelko::RecordFromJson(bad, &why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
    std::string why;
    // Half a document has no closing brace, so it fails before any field is looked at and the
    // reason names none.
    EXPECT_FALSE(pelko::RecordFromJson(text.substr(0, text.size() / 2), &why));
    EXPECT_EQ(why, "not JSON");
}

}  // namespace
