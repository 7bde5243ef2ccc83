// The question download in the whole quiz scene, headless: the eighteen documents of the
// fixture content (tests/fixtures/quiz) from a loopback server, its failures before and after
// launch, unreadable documents and a missing network.
#include <gtest/gtest.h>

#include <ostream>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/loc/Localization.h"
#include "engine/net/NetworkProbe.h"
#include "engine/platform/DataDir.h"
#include "engine/platform/Runtime.h"
#include "game/core/AppData.h"
#include "game/core/GameManager.h"
#include "game/core/GameSubjectType.h"
#include "game/meta/ConnectionChecker.h"
#include "game/scene/QuizScene.h"
#include "game/ui/UIController.h"
#include "tests/support/LoopbackServer.h"

namespace {

using pelko::AppData;
using pelko::GameManager;
using pelko::UIController;

const std::filesystem::path kFixture = std::filesystem::path(PELKO_TEST_FIXTURES) / "quiz";

// A null handle counts as inactive.
bool Active(const eng::Handle<eng::GameObject>& o) {
    return o && o->activeInHierarchy();
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// For example, ("Latin", "ABSURDI", true) gives "/questions/Latin/ABSURDI_boss.json".
std::string Doc(const std::string& language, const std::string& subject, bool boss) {
    return "/questions/" + language + "/" + subject + (boss ? "_boss.json" : ".json");
}

// The paths of a full download in one language, in the order of the configuration.
std::vector<std::string> AllDocuments(const std::string& language) {
    // Each subject adds its true/false document and then its boss document, so the subject at
    // index n takes places 2n and 2n + 1. The tests compare whole request sequences with this
    // order.
    std::vector<std::string> out;
    for (pelko::GameSubjectType s : pelko::kAllGameSubjectTypes) {
        out.push_back(Doc(language, pelko::ToString(s), false));
        out.push_back(Doc(language, pelko::ToString(s), true));
    }
    return out;
}

// Joins a loopback server to a headless runtime that loads the quiz scene. The server's handler
// and the test body share replies_, held_ and failAll_, so these are touched only under mutex_.
// Replies meant for the launch must be set before Open(), which already runs the first frame. The
// members are destroyed in reverse order: the runtime goes before the server it talks to, and the
// server before the mutex and replies its handler uses.
class GameManagerDownloadTest : public ::testing::Test {
protected:
    struct Reply {
        int status = 200;
        std::string body;
    };

    void SetUp() override {
        // A reply set for the exact path wins over failAll_, and failAll_ wins over the fixture
        // file.
        server.Get(R"(/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
            std::optional<Reply> reply;
            {
                std::unique_lock lock(mutex_);
                // The wait gives up the mutex while it sleeps, so Release() and Answer() can still
                // take it. After 20 seconds the request is answered anyway, which keeps a test
                // that never releases from hanging.
                if (req.path == held_)
                    released_.wait_for(lock, std::chrono::seconds(20),
                                       [this] { return held_.empty(); });
                if (failAll_) reply = Reply{500, "down"};
                auto it = replies_.find(req.path);
                if (it != replies_.end()) reply = it->second;
            }
            if (!reply) {
                // The capture leaves out the leading slash. With it the right-hand side would be
                // an absolute path and would replace kFixture instead of being appended to it.
                std::filesystem::path file = kFixture / req.matches[1].str();
                if (!std::filesystem::is_regular_file(file)) {
                    res.status = 404;
                    return;
                }
                reply = Reply{200, ReadFile(file)};
            }
            res.status = reply->status;
            res.set_content(reply->body, "application/json");
        });
        ASSERT_TRUE(server.Start());
    }
    // A failed ASSERT can leave a test early while a request is still held, so it is let go here
    // before the server is destroyed.
    void TearDown() override { Release(); }

    // What the server answers for one path instead of the fixture file.
    void Answer(const std::string& path, int status, std::string body = {}) {
        std::lock_guard lock(mutex_);
        replies_[path] = Reply{status, std::move(body)};
    }
    void FailEverything() {
        std::lock_guard lock(mutex_);
        failAll_ = true;
    }
    // Requests for this path wait until Release().
    void Hold(const std::string& path) {
        // One path is held at a time, and a second call replaces the first. A request already
        // waiting goes on waiting, since it looks for an empty held_ and not for its own path.
        std::lock_guard lock(mutex_);
        held_ = path;
    }
    void Release() {
        {
            // Cleared under the lock so that a waiting handler cannot miss the change between
            // testing held_ and going to sleep. The notification comes after the lock is dropped,
            // so the woken thread can take the mutex.
            std::lock_guard lock(mutex_);
            held_.clear();
        }
        released_.notify_all();
    }

    // Builds the runtime against the loopback server, stores the language, and only then loads the
    // scene and runs one frame, so the launch finds a language already chosen. The default probe
    // is a fresh scripted one for each call.
    void Open(const std::string& language, std::shared_ptr<eng::ScriptedNetworkProbe> probe =
                                               std::make_shared<eng::ScriptedNetworkProbe>()) {
        eng::RuntimeOptions o = eng::HeadlessRuntimeOptions();
        o.http.contentBase = server.BaseUrl();
        o.localeFiles.push_back(eng::FindContentDir() / "locale.json");
        runtime = std::make_unique<eng::Runtime>(o);
        AppData::SetCurrentLanguage(language);
        pelko::QuizSceneOptions options;
        options.contentDir = kFixture;
        options.probeHost = "127.0.0.1";  // the scripted probe decides; no time source
        options.probe = std::move(probe);
        // The options are captured by value, so the builder does not depend on this function's
        // local variable.
        runtime->engine().SetSceneBuilder(
            [options](eng::Scene& s) { pelko::BuildQuizScene(s, options); });
        runtime->engine().LoadScene();
        runtime->engine().Step();
        gm = pelko::FindGameManager();
        ui = pelko::FindUIController();
        // A failed ASSERT leaves only this function; the calling test carries on after it.
        ASSERT_TRUE(gm && ui && gm->connectionChecker);
    }

    // The server answers in wall-clock time: real frames with a short sleep.
    bool RunReal(const std::function<bool()>& until, int maxFrames = 20000) {
        // The condition is tested before each frame and once more after the last. The sleeps alone
        // add up to 20000 × 0.5 ms = 10 seconds by default, so a condition that never comes true
        // fails the test instead of hanging it.
        for (int i = 0; i < maxFrames; ++i) {
            if (until()) return true;
            runtime->engine().Step();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return until();
    }
    // Needs the launch state to be over as well. A launch whose download failed stays in that
    // state, so this then uses up its frames and returns false.
    bool Downloaded() {
        return RunReal([this] { return !gm->downloading() && !gm->isInLaunchState(); });
    }
    // Accepts success and failure alike, for tests that expect the download to fail. It is also
    // true when no download has started.
    bool DownloadEnded() {
        return RunReal([this] { return !gm->downloading(); });
    }

    const pelko::GameData::CategoryData& Record(pelko::GameSubjectType s) {
        return gm->gameData->categories.At(s);
    }
    // One list of either kind in one subject is enough to make this false.
    bool NoRecordFilled() {
        for (const auto& [subject, record] : gm->gameData->categories)
            if (record.categoryQuestins || record.bossQuestins) return false;
        return true;
    }
    bool NoConnectionShown() {
        return Active(gm->connectionChecker.As<pelko::ConnectionChecker>()->NoNetworkPanel);
    }
    std::string Language() { return runtime->localization().CurrentLanguage(); }

    std::mutex mutex_;
    std::condition_variable released_;
    std::map<std::string, Reply> replies_;
    std::string held_;
    bool failAll_ = false;
    pelko::test::LoopbackServer server;
    std::unique_ptr<eng::Runtime> runtime;
    GameManager* gm = nullptr;
    UIController* ui = nullptr;
};

TEST_F(GameManagerDownloadTest, EighteenDocumentsOneAfterAnotherFillTheRecordsOnlyAtTheEnd) {
    // The true/false document of the sixth subject waits: five subjects have arrived by then.
    const std::string held = Doc("Georgian", "ABSURDI", false);
    Hold(held);
    Open("Georgian");
    EXPECT_TRUE(Active(ui->LoadingScreen));
    // Seeing the held request arrive proves that the documents before it have been answered.
    ASSERT_TRUE(RunReal([&] { return server.RequestCount(held) == 1; }));
    // Gives a second request time to show up, if the download were to send one while the first is
    // open.
    runtime->engine().RunSeconds(0.5f);
    // ABSURDI is the sixth subject, so its true/false document has index 2 × 5 = 10. With that one
    // included, 11 paths have been requested.
    std::vector<std::string> all = AllDocuments("Georgian");
    // Nothing is asked for while one request is open, and nothing is stored yet.
    EXPECT_EQ(server.RequestedPaths(), std::vector<std::string>(all.begin(), all.begin() + 11));
    EXPECT_TRUE(gm->downloading());
    EXPECT_TRUE(NoRecordFilled());
    EXPECT_TRUE(Active(ui->LoadingScreen));
    Release();
    ASSERT_TRUE(Downloaded());
    EXPECT_EQ(server.RequestedPaths(), all);
    EXPECT_FALSE(Active(ui->LoadingScreen));
    EXPECT_FALSE(NoConnectionShown());
    // The contents are checked as well as the counts, and each text carries its subject's name, so
    // a document stored under the wrong subject would be noticed.
    for (const auto& [subject, record] : gm->gameData->categories) {
        const std::string name = pelko::ToString(subject);
        ASSERT_TRUE(record.categoryQuestins && record.bossQuestins) << name;
        const auto& tf = record.categoryQuestins->Questions;
        ASSERT_EQ(tf.size(), 4u) << name;
        EXPECT_EQ(tf[0]->QuestionDescription, "ka " + name + " one.");
        EXPECT_TRUE(tf[0]->Answer);
        EXPECT_FALSE(tf[1]->Answer);
        // A lower-case t is not the true mark.
        EXPECT_EQ(tf[3]->QuestionDescription, "ka " + name + " four.");
        EXPECT_FALSE(tf[3]->Answer);
        ASSERT_EQ(record.bossQuestins->Questions.size(), 2u) << name;
        EXPECT_EQ(record.bossQuestins->Questions[0]->answers.front(), "right 1");
    }
}

// One document that fails during the first download, and the status it fails with. The name
// becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores.
struct LaunchFailure {
    const char* name;
    const char* subject;
    bool boss;
    int status;
};

// The case's name in test listings instead of its bytes.
void PrintTo(const LaunchFailure& c, std::ostream* os) {
    *os << c.name;
}

class GameManagerLaunchFailureTest : public GameManagerDownloadTest,
                                     public ::testing::WithParamInterface<LaunchFailure> {};

// At launch there is no earlier language to return to, so the stored one is emptied and the game
// stays in its launch state. A failed change of language after a good launch ends differently: it
// goes back to the previous language.
TEST_P(GameManagerLaunchFailureTest, ClearsTheLanguageAndShowsNoConnectionUnderTheCover) {
    const LaunchFailure& c = GetParam();
    const std::string failing = Doc("Georgian", c.subject, c.boss);
    // Set before Open(), because the requests may begin with its first frame.
    Answer(failing, c.status, "nope");
    eng::LogCapture log;
    Open("Georgian");
    ASSERT_TRUE(DownloadEnded());
    EXPECT_EQ(AppData::CurrentLanguage(), "");
    EXPECT_TRUE(NoConnectionShown());
    EXPECT_TRUE(Active(ui->LoadingScreen));
    EXPECT_TRUE(gm->isInLaunchState());
    // The documents that had arrived are dropped with the rest.
    EXPECT_TRUE(NoRecordFilled());
    // Nothing is asked for after the failed request.
    EXPECT_EQ(server.RequestedPaths().back(), failing);
    // The log line with the subject's name and a line break is expected for true/false documents
    // only.
    if (!c.boss) {
        EXPECT_TRUE(log.Contains(std::string(c.subject) + "\n", eng::LogLevel::Error));
    }
    // More frames are run to show that the download does not move on to later documents after it
    // has given up.
    runtime->engine().RunSeconds(2.0f);
    EXPECT_EQ(server.RequestedPaths().back(), failing);
}

// The cases cover both kinds of document part-way through, where earlier documents have already
// arrived, and the very first document, where nothing has.
INSTANTIATE_TEST_SUITE_P(
    Documents, GameManagerLaunchFailureTest,
    ::testing::Values(LaunchFailure{"TrueFalseNotFound", "EVROPEBI", false, 404},
                      LaunchFailure{"BossNotFound", "EVROPEBI", true, 404},
                      LaunchFailure{"FirstDocumentServerError", "POLITIKA", false, 500}),
    [](const auto& info) { return std::string(info.param.name); });

// The Latin download breaks off at one boss document. The game then has to restore the stored
// language and the localization, and fetch all eighteen Georgian documents anew instead of keeping
// the first set.
TEST_F(GameManagerDownloadTest, AFailedLanguageChangeGoesBackAndDownloadsThePreviousAgain) {
    Open("Georgian");
    ASSERT_TRUE(Downloaded());
    // Kept to tell the lists of the second download from those of the first, as both have the same
    // contents.
    const auto firstLists = Record(pelko::GameSubjectType::POLITIKA).categoryQuestins;
    const std::string failing = Doc("Latin", "ABSURDI", true);
    Answer(failing, 404);
    ui->LanguageToggle();
    EXPECT_EQ(AppData::CurrentLanguage(), "Latin");
    const std::string first = Doc("Georgian", "POLITIKA", false);
    // Waiting for the download to end is not enough, since that could also be the failed Latin
    // one. The second request for the first Georgian document shows that the fallback has begun.
    ASSERT_TRUE(RunReal([&] { return server.RequestCount(first) == 2 && !gm->downloading(); }));
    EXPECT_EQ(AppData::CurrentLanguage(), "Georgian");
    EXPECT_EQ(Language(), "Georgian");
    EXPECT_EQ(server.RequestCount(failing), 1u);
    EXPECT_EQ(server.RequestCount(Doc("Latin", "EKONOMIKA", false)), 0u);
    // A second full download in the previous language, which lands.
    for (const std::string& path : AllDocuments("Georgian"))
        EXPECT_EQ(server.RequestCount(path), 2u) << path;
    const auto& politika = Record(pelko::GameSubjectType::POLITIKA).categoryQuestins;
    ASSERT_TRUE(politika);
    EXPECT_NE(politika, firstLists);
    EXPECT_EQ(politika->Questions.size(), 4u);
    // rfind with position 0 tests only the start of the text, so this means "begins with ka ", the
    // mark of the Georgian fixture statements.
    EXPECT_EQ(politika->Questions[0]->QuestionDescription.rfind("ka ", 0), 0u);
    EXPECT_FALSE(Active(ui->LoadingScreen));
    EXPECT_FALSE(NoConnectionShown());
    EXPECT_FALSE(gm->isInLaunchState());
}

TEST_F(GameManagerDownloadTest, AServerThatKeepsFailingSwitchesTheLanguageBackEveryTime) {
    Open("Georgian");
    ASSERT_TRUE(Downloaded());
    FailEverything();
    const std::size_t before = server.RequestedPaths().size();
    ui->LanguageToggle();
    // The switching goes on without end, so the test waits for five requests beyond the first
    // download and not for an end state.
    ASSERT_TRUE(RunReal([&] { return server.RequestedPaths().size() >= before + 5; }));
    // One copy is taken, because further requests may arrive while the list is being examined.
    const std::vector<std::string> paths = server.RequestedPaths();
    const std::vector<std::string> after(paths.begin() + static_cast<long>(before), paths.end());
    // Every attempt fails on its first document, and the next attempt is in the other language.
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(after[i], Doc(i % 2 == 0 ? "Latin" : "Georgian", "POLITIKA", false)) << i;
    // Which of the two languages is stored depends on the moment the frames stopped, so only an
    // empty one is ruled out.
    EXPECT_NE(AppData::CurrentLanguage(), "");
    EXPECT_FALSE(NoConnectionShown());
}

// latinFails decides whether the language change meets a missing document; languageAfterQuit is
// what must be stored once the engine has quit.
struct QuitCase {
    const char* name;
    bool latinFails;
    const char* languageAfterQuit;
};

// The case's name in test listings instead of its bytes.
void PrintTo(const QuitCase& c, std::ostream* os) {
    *os << c.name;
}

class GameManagerQuitTest : public GameManagerDownloadTest,
                            public ::testing::WithParamInterface<QuitCase> {};

// In the failing case Georgian is stored again and its second download succeeds, yet quitting
// still empties the language. One failure during the session is enough, even when a good download
// follows it.
TEST_P(GameManagerQuitTest, QuittingAfterAFailedDownloadForgetsTheLanguage) {
    const QuitCase& c = GetParam();
    if (c.latinFails) Answer(Doc("Latin", "JANDACVA", false), 404);
    Open("Georgian");
    ASSERT_TRUE(Downloaded());
    ui->LanguageToggle();
    ASSERT_TRUE(RunReal([&] {
        // With the failure there are 18 Georgian requests, 15 Latin ones and 18 Georgian ones
        // again. JANDACVA is the eighth subject, so its true/false document is request 2 × 7 + 1 =
        // 15. Without it, two full downloads make 36. The last request may still be open when the
        // count is reached, hence the second condition.
        return server.RequestedPaths().size() >= (c.latinFails ? 18u + 15u + 18u : 36u) &&
               !gm->downloading();
    }));
    EXPECT_EQ(AppData::CurrentLanguage(), c.latinFails ? "Georgian" : "Latin");
    runtime->engine().Quit();
    EXPECT_EQ(AppData::CurrentLanguage(), c.languageAfterQuit);
}

INSTANTIATE_TEST_SUITE_P(Downloads, GameManagerQuitTest,
                         ::testing::Values(QuitCase{"AfterAFailure", true, ""},
                                           QuitCase{"AfterSuccesses", false, "Latin"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A document with a fault is refused whole: none of its statements is used, the bundled copy
// takes its place as for a failed download, and no panel opens for it.
TEST_F(GameManagerDownloadTest, ADocumentWithAFaultIsRefusedWholeAndItsBundledCopyUsed) {
    // Both replies have status 200, so the download itself succeeds and the fault appears only in
    // parsing. The number 7 stands between two well-formed statements, which must be dropped with
    // it.
    Answer(Doc("Georgian", "POLITIKA", false), 200, R"(["ka kept.T", 7, "ka lost.T"])");
    Answer(Doc("Georgian", "POLITIKA", true), 200, "this is not JSON");
    eng::LogCapture log;
    Open("Georgian");
    ASSERT_TRUE(Downloaded());
    // Counted, not just searched for, so that each of the two bad documents has to report its own
    // error.
    std::size_t parseErrors = 0;
    for (const eng::LogEntry& e : log.Entries())
        if (e.level == eng::LogLevel::Error && e.text.rfind("Error Parsing: ", 0) == 0)
            ++parseErrors;
    EXPECT_EQ(parseErrors, 2u);
    const auto& politika = Record(pelko::GameSubjectType::POLITIKA);
    ASSERT_TRUE(politika.categoryQuestins && politika.bossQuestins);
    ASSERT_FALSE(politika.categoryQuestins->Questions.empty());
    // The served fixture statements begin with "ka ", so a text without that start did not come
    // from the server.
    for (const auto& q : politika.categoryQuestins->Questions)
        EXPECT_NE(q->QuestionDescription.rfind("ka ", 0), 0u) << q->QuestionDescription;
    EXPECT_FALSE(politika.bossQuestins->Questions.empty());
    // The fault stays within its own subject: this one keeps its four downloaded statements.
    EXPECT_EQ(Record(pelko::GameSubjectType::ISTORIA).categoryQuestins->Questions.size(), 4u);
    EXPECT_FALSE(Active(ui->LoadingScreen));
    EXPECT_FALSE(NoConnectionShown());
    EXPECT_EQ(AppData::CurrentLanguage(), "Georgian");
    // The bundled questions must be playable too, so a game is started in the subject whose
    // documents were refused.
    ui->GameSelect();
    ui->GamePlayStart(static_cast<int>(pelko::GameSubjectType::POLITIKA));
    EXPECT_TRUE(gm->gameActive());
}

// One document with the statements and answers expected from it, in order. With parseError set,
// the questions stay empty and the parser must return null.
struct StatementCase {
    const char* document;
    std::vector<std::pair<std::string, bool>> questions;
    bool parseError;
};

TEST_F(GameManagerDownloadTest, TrueFalseStatementsEndInTheirAnswerCharacter) {
    Open("Georgian");
    ASSERT_TRUE(Downloaded());
    // Only a capital T as the last character means true; anything else there means false. That
    // character is cut off and the rest is kept untouched, so "Sky is blue. T" keeps its trailing
    // blank and "T" alone leaves an empty text. An empty string has no answer character, which
    // refuses the document.
    const StatementCase cases[] = {
        {R"(["Sky is blue.T"])", {{"Sky is blue.", true}}, false},
        {R"(["Sky is blue.t"])", {{"Sky is blue.", false}}, false},
        {R"(["Sky is blue.F", "Sky is blue.x"])",
         {{"Sky is blue.", false}, {"Sky is blue.", false}},
         false},
        {R"(["Sky is blue. T"])", {{"Sky is blue. ", true}}, false},
        {R"(["T"])", {{"", true}}, false},
        // The answer is one whole character, also when it is a Georgian letter.
        {R"(["ცა ლურჯიაT", "ცა ლურჯიაა"])", {{"ცა ლურჯია", true}, {"ცა ლურჯია", false}}, false},
        {R"([])", {}, false},
        {R"(["a.T", ""])", {}, true},
        {R"(["a.T", ["b.T"]])", {}, true},
        {R"({"questions": ["a.T"]})", {}, true},
        {R"(["a.T")", {}, true},
    };
    for (const StatementCase& c : cases) {
        // A new capture for each case, so an error logged by one case cannot count for the next.
        eng::LogCapture log;
        auto parsed = gm->ParseCategoryJson(c.document);
        EXPECT_EQ(log.Contains("Error Parsing: ", eng::LogLevel::Error), c.parseError)
            << c.document;
        if (c.parseError) {
            EXPECT_EQ(parsed, nullptr) << c.document;  // refused whole
            continue;
        }
        // An empty array passes here: it gives a list with no questions, which is not the same as
        // the null of a refused document.
        ASSERT_TRUE(parsed) << c.document;
        EXPECT_EQ(parsed->answeredQuestions, 0);
        ASSERT_EQ(parsed->Questions.size(), c.questions.size()) << c.document;
        for (std::size_t i = 0; i < c.questions.size(); ++i) {
            EXPECT_EQ(parsed->Questions[i]->QuestionDescription, c.questions[i].first)
                << c.document;
            EXPECT_EQ(parsed->Questions[i]->Answer, c.questions[i].second) << c.document;
        }
        EXPECT_EQ(log.Contains("Error Parsing: ", eng::LogLevel::Error), c.parseError)
            << c.document;
    }
}

TEST_F(GameManagerDownloadTest, BossQuestionsNeedFourAnswersAndShowOnlyTheFirstFour) {
    Open("Georgian");
    ASSERT_TRUE(Downloaded());
    eng::LogCapture log;
    // A question with too few answers is dropped alone and logged, while its neighbours stay. An
    // unknown key such as "hint" does no harm.
    auto parsed = gm->ParseBossJson(R"([
        {"text": "four", "answers": ["a", "b", "c", "d"], "hint": "ignored"},
        {"text": "three", "answers": ["a", "b", "c"]},
        {"text": "none"},
        {"text": "five", "answers": ["r", "w1", "w2", "w3", "w4"]}
    ])");
    ASSERT_EQ(parsed->Questions.size(), 2u);
    EXPECT_EQ(parsed->Questions[0]->text, "four");
    EXPECT_EQ(parsed->Questions[1]->text, "five");
    EXPECT_TRUE(log.Contains("Error Parsing: ", eng::LogLevel::Error));
    // Five answers: the panel shows the first four, and the first is still the right one.
    ui->RefreshBossQuestionPanel(*parsed->Questions[1]);
    // The labels are collected without regard to order, because the panel may place the answers in
    // any order.
    std::multiset<std::string> shown;
    for (std::size_t i = 0; i < 4; ++i) {
        const std::string& label = ui->BossQuestionAnswers[i].Answer->text();
        shown.insert(label);
        // answerOrder() maps a label's place to the index of its answer in the question. The label
        // "r" must therefore sit exactly where that index is 0.
        EXPECT_EQ(label == "r", ui->answerOrder()[i] == 0) << i;
    }
    EXPECT_EQ(shown, (std::multiset<std::string>{"r", "w1", "w2", "w3"}));
    // An unreadable boss document gives no question at all.
    log.Clear();
    // An entry that is not an object refuses the whole document, the good question before it
    // included, unlike an object with too few answers.
    auto broken = gm->ParseBossJson(R"([{"text": "ok", "answers": ["a","b","c","d"]}, 5])");
    EXPECT_EQ(broken, nullptr);
    EXPECT_TRUE(log.Contains("Error Parsing: ", eng::LogLevel::Error));
}

// What the scripted probe reports, and how soon the panel must follow. An empty pingAnswerAfter
// means the ping is never answered.
struct OfflineCase {
    const char* name;
    eng::NetworkReachability reachability;
    std::optional<float> pingAnswerAfter;
    int framesToPanel;  // at most
};

// The case's name in test listings instead of its bytes.
void PrintTo(const OfflineCase& c, std::ostream* os) {
    *os << c.name;
}

class GameManagerOfflineTest : public GameManagerDownloadTest,
                               public ::testing::WithParamInterface<OfflineCase> {};

// The connection check comes before the download, so without a connection the server must not see
// a single request. The panel and the loading screen are active together, and the game stays in
// its launch state.
TEST_P(GameManagerOfflineTest, NoConnectionShowsThePanelAndDownloadsNothing) {
    const OfflineCase& c = GetParam();
    auto probe = std::make_shared<eng::ScriptedNetworkProbe>();
    probe->reachability = c.reachability;
    probe->answerAfter = c.pingAnswerAfter;
    Open("Georgian", probe);
    // The frame limit is part of the check: 5 frames when there is no network, 4 × 60 = 240 when a
    // ping has to time out first.
    ASSERT_TRUE(RunReal([this] { return NoConnectionShown(); }, c.framesToPanel));
    EXPECT_FALSE(gm->downloading());
    // Further frames make sure that no download starts late, after the panel has opened.
    runtime->engine().RunSeconds(1.0f);
    EXPECT_TRUE(server.RequestedPaths().empty());
    EXPECT_TRUE(Active(ui->LoadingScreen));
    EXPECT_TRUE(NoRecordFilled());
    EXPECT_TRUE(gm->isInLaunchState());
    // Not a failed download: the language stays stored.
    EXPECT_EQ(AppData::CurrentLanguage(), "Georgian");
}

INSTANTIATE_TEST_SUITE_P(
    Probes, GameManagerOfflineTest,
    ::testing::Values(
        // No network at all is known at once; an unanswered ping after its time-out (3 s).
        OfflineCase{"NoNetwork", eng::NetworkReachability::NotReachable, std::nullopt, 5},
        OfflineCase{"PingNeverAnswered", eng::NetworkReachability::ReachableViaLocalAreaNetwork,
                    std::nullopt, 4 * 60}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
