// The game remembers what a player has met of each subject: no statement twice before all are
// met, across launches; a missed one comes back two games later, then five, until it is
// answered right twice in a row; new statements slot in among the unseen; an older store opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <set>

#include "engine/core/Random.h"
#include "engine/json/Json.h"
#include "engine/platform/DataDir.h"
#include "engine/prefs/Prefs.h"
#include "game/core/AppData.h"
#include "game/core/StatementMemory.h"
#include "support/TempDir.h"

namespace {

using pelko::GameSubjectType;
using pelko::StatementMemory;

std::vector<std::string> Statements(int n, const std::string& prefix = "განცხადება ნომერი ") {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back(prefix + std::to_string(i) + ".");
    return out;
}

class StatementMemoryTest : public ::testing::Test {
protected:
    void SetUp() override { eng::Prefs::Open(file); }
    void TearDown() override { eng::Prefs::Close(); }
    // Quits and launches again: the store is read from its file.
    void Relaunch() {
        eng::Prefs::Close();
        eng::Prefs::Open(file);
    }
    // One game of `answers` statements, each answered as `right` says (all right by default);
    // returns the statements asked, in order.
    std::vector<int> PlayGame(const std::vector<std::string>& statements, int answers,
                              const std::function<bool(int)>& right = nullptr) {
        StatementMemory memory(GameSubjectType::ISTORIA, statements, random);
        memory.BeginGame();
        std::vector<int> asked;
        for (int i = 0; i < answers; ++i) {
            int next = memory.Next();
            asked.push_back(next);
            memory.Record(next, right ? right(next) : true);
        }
        return asked;
    }

    pelko::test::TempDir dir;
    std::filesystem::path file = dir / "prefs.db";
    eng::Random random{7};
};

TEST_F(StatementMemoryTest, NoStatementTwiceBeforeTheListIsExhaustedAcrossLaunches) {
    const auto statements = Statements(23);
    std::vector<int> asked;
    // Games of 5 answers, each in a new launch: 23 statements take five games.
    for (int game = 0; game < 5; ++game) {
        auto g = PlayGame(statements, 5);
        asked.insert(asked.end(), g.begin(), g.end());
        Relaunch();
    }
    std::set<int> firstPass(asked.begin(), asked.begin() + 23);
    EXPECT_EQ(firstPass.size(), 23u);
    // The second pass starts afresh and again meets each once.
    std::set<int> secondStart(asked.begin() + 23, asked.end());
    EXPECT_EQ(secondStart.size(), 2u);
    StatementMemory memory(GameSubjectType::ISTORIA, statements, random);
    EXPECT_EQ(memory.Seen(), 23);
    EXPECT_EQ(memory.Games(), 5);
}

TEST_F(StatementMemoryTest, AStatementAskedButNotAnsweredComesFirstNextLaunch) {
    const auto statements = Statements(10);
    int left;
    {
        StatementMemory memory(GameSubjectType::ISTORIA, statements, random);
        memory.BeginGame();
        memory.Record(memory.Next(), true);
        left = memory.Next();  // on screen when the player quits
    }
    Relaunch();
    StatementMemory memory(GameSubjectType::ISTORIA, statements, random);
    memory.BeginGame();
    EXPECT_EQ(memory.Next(), left);
}

// Game 1 misses statement m; it comes back first thing in game 3 (two games later), answered
// right it comes back in game 8 (five later), answered right again it is known and leaves.
TEST_F(StatementMemoryTest, AMissedStatementReturnsInItsWindowAndLeavesAfterTwoRightAnswers) {
    const auto statements = Statements(60);
    int missed = -1;
    auto g1 = PlayGame(statements, 3, [&](int i) {
        if (missed < 0) missed = i;
        return i != missed;
    });
    ASSERT_GE(missed, 0);
    std::vector<std::vector<int>> games;
    for (int game = 2; game <= 12; ++game) {
        Relaunch();
        games.push_back(PlayGame(statements, 3));
    }
    auto asks = [&](int game) {  // game numbers from 1
        const auto& g = games[static_cast<std::size_t>(game - 2)];
        return std::count(g.begin(), g.end(), missed);
    };
    EXPECT_EQ(asks(2), 0);
    EXPECT_EQ(games[1].front(), missed) << "due in game 3";
    for (int game = 4; game <= 7; ++game) EXPECT_EQ(asks(game), 0) << game;
    EXPECT_EQ(games[6].front(), missed) << "due in game 8";
    for (int game = 9; game <= 12; ++game) EXPECT_EQ(asks(game), 0) << game;
    StatementMemory memory(GameSubjectType::ISTORIA, statements, random);
    EXPECT_FALSE(memory.InReview(missed));
    EXPECT_EQ(memory.Known(), 1);  // only it was answered right twice in a row
    EXPECT_EQ(memory.Seen(), 3 + 11 * 3 - 2);
}

TEST_F(StatementMemoryTest, AMissAtItsReturnStartsTheWindowAgain) {
    const auto statements = Statements(40);
    StatementMemory memory(GameSubjectType::ISTORIA, statements, random);
    memory.BeginGame();
    int m = memory.Next();
    memory.Record(m, false);
    EXPECT_EQ(memory.DueGame(m), 1 + StatementMemory::kFirstReturn);
    memory.BeginGame();
    memory.BeginGame();
    ASSERT_EQ(memory.Next(), m);
    memory.Record(m, true);
    EXPECT_EQ(memory.DueGame(m), 3 + StatementMemory::kSecondReturn);
    for (int i = 0; i < 5; ++i) memory.BeginGame();
    ASSERT_EQ(memory.Next(), m);
    memory.Record(m, false);  // wrong again: two games from now, and right twice still needed
    EXPECT_EQ(memory.DueGame(m), 8 + StatementMemory::kFirstReturn);
    EXPECT_EQ(memory.Known(), 0);
}

TEST_F(StatementMemoryTest, NewStatementsSlotInAmongTheUnseenAndRemovedOnesAreForgotten) {
    auto statements = Statements(20);
    auto first = PlayGame(statements, 10);
    Relaunch();
    // An update drops two statements met already and adds five new ones.
    std::vector<std::string> updated;
    for (int i = 0; i < 20; ++i)
        if (i != first[0] && i != first[1]) updated.push_back(statements[i]);
    for (const auto& s : Statements(5, "ახალი ფაქტი ")) updated.push_back(s);
    std::set<std::string> metBefore;
    for (int i : first) metBefore.insert(statements[static_cast<std::size_t>(i)]);
    StatementMemory memory(GameSubjectType::ISTORIA, updated, random);
    EXPECT_EQ(memory.Total(), 23);
    EXPECT_EQ(memory.Seen(), 8);
    memory.BeginGame();
    // The 15 not met (10 old, 5 new) come before any met one.
    std::set<std::string> next;
    for (int i = 0; i < 15; ++i) {
        int n = memory.Next();
        memory.Record(n, true);
        next.insert(updated[static_cast<std::size_t>(n)]);
    }
    EXPECT_EQ(next.size(), 15u);
    for (const auto& s : next) EXPECT_FALSE(metBefore.count(s)) << s;
}

TEST_F(StatementMemoryTest, TheSameSeedGivesTheSameOrderOnAFreshStore) {
    const auto statements = Statements(30);
    std::vector<int> a, b;
    for (auto* out : {&a, &b}) {
        eng::Prefs::Close();
        std::filesystem::remove(file);
        eng::Prefs::Open(file);
        random.Seed(99);
        *out = PlayGame(statements, 12);
    }
    EXPECT_EQ(a, b);
}

// The answer's write and the memory's are one: undone together.
TEST_F(StatementMemoryTest, TheMemoryJoinsTheAnswersTransaction) {
    const auto statements = Statements(5);
    StatementMemory memory(GameSubjectType::ISTORIA, statements, random);
    memory.BeginGame();
    const std::string before =
        eng::Prefs::GetString(StatementMemory::StoreKey(GameSubjectType::ISTORIA));
    {
        eng::PrefsTransaction tx;
        pelko::AppData::SetWrongAnswers(pelko::AppData::WrongAnswers() + 1);
        memory.Record(memory.Next(), false);
        // No commit: the scope ends as a crash would.
    }
    EXPECT_EQ(pelko::AppData::WrongAnswers(), 0);
    EXPECT_EQ(eng::Prefs::GetString(StatementMemory::StoreKey(GameSubjectType::ISTORIA)), before);
}

// A store from before the game remembered: other data kept, the subject starts empty; an
// unreadable memory starts afresh without touching anything else.
TEST_F(StatementMemoryTest, AnOlderStoreOpensAndLosesNothing) {
    pelko::AppData::SetcurrentMoney(1234);
    pelko::AppData::SetCorrectAnswers(17);
    Relaunch();
    struct Case {
        const char* stored;  // null: no key at all
    };
    for (Case c : {Case{nullptr}, Case{"{not json"}, Case{R"({"v": 99, "items": []})"},
                   Case{R"({"v": 1, "games": 3, "items": [["k", "x", 0, 0, 0]]})"}}) {
        if (c.stored)
            eng::Prefs::SetString(StatementMemory::StoreKey(GameSubjectType::POLITIKA), c.stored);
        StatementMemory memory(GameSubjectType::POLITIKA, Statements(8), random);
        EXPECT_EQ(memory.Total(), 8);
        EXPECT_EQ(memory.Seen(), 0);
        EXPECT_EQ(StatementMemory::Stored(GameSubjectType::POLITIKA).seen, 0);
        memory.BeginGame();
        EXPECT_GE(memory.Next(), 0);
        EXPECT_EQ(pelko::AppData::currentMoney(), 1234);
        EXPECT_EQ(pelko::AppData::CorrectAnswers(), 17);
    }
}

TEST_F(StatementMemoryTest, StoredCountsForThePicker) {
    const auto statements = Statements(12);
    PlayGame(statements, 4, [](int) { return false; });   // four missed
    for (int g = 0; g < 2; ++g) PlayGame(statements, 4);  // game 3 brings them back
    for (int g = 0; g < 5; ++g) PlayGame(statements, 4);  // and game 8 once more
    auto c = StatementMemory::Stored(GameSubjectType::ISTORIA);
    EXPECT_EQ(c.total, 12);
    EXPECT_EQ(c.seen, 12);
    EXPECT_GE(c.known, 4);  // the four missed ones, right twice since
    EXPECT_EQ(StatementMemory::Stored(GameSubjectType::ABSURDI).total, 0);
}

// A player who switches script keeps the memory: each Georgian statement and its generated
// Latin twin share a key, and no two statements of a subject do.
TEST(StatementMemoryKeys, AGeorgianStatementAndItsLatinTwinAreOne) {
    const auto dir = eng::FindContentDir() / "questions";
    int compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "Georgian")) {
        const std::string name = entry.path().filename().string();
        if (name.find("_boss") != std::string::npos) continue;
        auto ka = eng::ordered_json::parse(std::ifstream(entry.path()));
        auto la = eng::ordered_json::parse(std::ifstream(dir / "Latin" / name));
        ASSERT_EQ(ka.size(), la.size()) << name;
        std::set<std::string> keys;
        for (std::size_t i = 0; i < ka.size(); ++i) {
            std::string k = StatementMemory::KeyOf(ka[i].get<std::string>());
            EXPECT_EQ(k, StatementMemory::KeyOf(la[i].get<std::string>())) << name << " " << i;
            keys.insert(k);
            ++compared;
        }
        EXPECT_EQ(keys.size(), ka.size()) << name;
    }
    EXPECT_GT(compared, 0);
    EXPECT_NE(StatementMemory::KeyOf("ვაქცინა."), StatementMemory::KeyOf("ვაქცინები."));
    EXPECT_EQ(StatementMemory::KeyOf("ᲕᲐᲥᲪᲘᲜᲐ."), StatementMemory::KeyOf("ვაქცინა"));
}

}  // namespace
