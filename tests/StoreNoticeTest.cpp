// Store trouble reaches the player on screen, once a session, in their language: a damaged
// store kept aside, a store that cannot be opened, a disk that fills up during play (and the
// coins of that play, stored once there is room).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/loc/Localization.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/UiText.h"
#include "game/core/AppData.h"
#include "game/scene/AutoplayBot.h"
#include "game/ui/StoreNotice.h"
#include "tests/support/FullDiskVfs.h"
#include "tests/support/QuizHarness.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using eng::StoreTrouble;

pelko::StoreNotice* Notice(pelko::test::Quiz& quiz) {
    return quiz.engine().GetScene().FindObjectOfType<pelko::StoreNotice>(true);
}

bool CardShown(pelko::StoreNotice* n) {
    return n && n->card && n->card->activeInHierarchy();
}

TEST(StoreNoticeTest, TroubleAtStartIsToldOnceInThePlayersLanguage) {
    struct Case {
        const char* name;
        const char* language;
        std::function<void(const fs::path& dir)> spoil;
        StoreTrouble trouble;
        std::string inText;  // a part of the card's text: where the file is
    };
    const Case cases[] = {
        {"a damaged store, Georgian", "Georgian",
         [](const fs::path& dir) { std::ofstream(dir / "prefs.db") << "not a store at all"; },
         StoreTrouble::SetAside, ".corrupt-"},
        {"a damaged store, Latin", "Latin",
         [](const fs::path& dir) { std::ofstream(dir / "prefs.db") << "not a store at all"; },
         StoreTrouble::SetAside, ".corrupt-"},
        {"a store that cannot be opened", "Georgian",
         [](const fs::path& dir) { fs::create_directories(dir / "prefs.db"); },
         StoreTrouble::InMemory, "prefs.db"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pelko::test::TempDir dir;
        c.spoil(dir.Path());
        eng::Log::SetQuiet(true);
        pelko::test::QuizOptions o;
        o.dataDir = dir.Path();
        o.language = c.language;
        auto quiz = pelko::test::OpenQuiz(o);
        eng::Log::SetQuiet(false);
        quiz.engine().RunSeconds(0.5f);
        pelko::StoreNotice* notice = Notice(quiz);
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->shown(), c.trouble);
        EXPECT_TRUE(CardShown(notice));
        const eng::Localization& loc = quiz.runtime->localization();
        EXPECT_EQ(notice->title->text(),
                  loc.Translation(pelko::StoreNotice::TitlePhrase(c.trouble), c.language));
        EXPECT_NE(notice->body->text().find(c.inText), std::string::npos) << notice->body->text();
        // Gone after a while, and not told again this session, also by a new scene.
        quiz.engine().RunSeconds(notice->showSeconds + 1.0f);
        EXPECT_FALSE(CardShown(notice));
        quiz.engine().ReloadScene();
        quiz.engine().RunSeconds(1.0f);
        EXPECT_FALSE(CardShown(Notice(quiz)));
    }
}

TEST(StoreNoticeTest, AHealthyStoreTellsNothing) {
    pelko::test::TempDir dir;
    pelko::test::QuizOptions o;
    o.dataDir = dir.Path();
    auto quiz = pelko::test::OpenQuiz(o);
    quiz.engine().RunSeconds(1.0f);
    ASSERT_TRUE(Notice(quiz));
    EXPECT_EQ(Notice(quiz)->shown(), StoreTrouble::None);
    EXPECT_FALSE(CardShown(Notice(quiz)));
}

// The disk fills up in the middle of play: the player is told once, and every coin of every
// right answer is in the store once there is room again.
TEST(StoreNoticeTest, AFullDiskDuringPlayIsToldOnceAndLosesNoCoin) {
    pelko::test::TempDir dir;
    pelko::test::FullDiskVfs disk;
    int right = 0;
    {
        pelko::test::QuizOptions o;
        o.dataDir = dir.Path();
        o.contentDir = fs::path(PELKO_TEST_FIXTURES) / "quiz";
        auto quiz = pelko::test::OpenQuiz(o);
        auto* bot =
            quiz.engine().GetScene().CreateObject("bot")->AddComponent<pelko::AutoplayBot>();
        bot->settings.games = 3;
        bot->settings.accuracy = 0.9;
        bot->settings.maxLevels = 2;
        pelko::StoreNotice* notice = Notice(quiz);
        ASSERT_TRUE(notice);
        int told = 0;
        StoreTrouble last = StoreTrouble::None, toldOf = StoreTrouble::None;
        auto watch = [&] {
            if (notice->shown() != last && notice->shown() != StoreTrouble::None) {
                ++told;
                toldOf = notice->shown();
            }
            last = notice->shown();
        };
        eng::Log::SetQuiet(true);
        // Full from the first game's second minute to the third game.
        ASSERT_TRUE(quiz.engine().RunUntil(
            [&] {
                watch();
                const int games = bot->totals().games;
                disk.Full(games >= 1 && games < 2);
                return bot->done();
            },
            8000.0f));
        eng::Log::SetQuiet(false);
        EXPECT_GT(disk.refusedWrites(), 0);
        EXPECT_EQ(told, 1);
        EXPECT_EQ(toldOf, StoreTrouble::DiskFull);
        right = bot->totals().right;
        EXPECT_EQ(pelko::AppData::CorrectAnswers(), right);
    }
    eng::Prefs::Close();
    eng::PrefsStore stored(dir / "prefs.db");
    EXPECT_EQ(stored.GetInt("CorrectAnswers"), right);
    EXPECT_EQ(stored.GetString("CurrentMoney"), std::to_string(5 * right));
}

}  // namespace
