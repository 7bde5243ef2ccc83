/*
 * Records a session's games and plays records back. GameRecorder hears every button click, notes
 * those that are presses, and watches the game state in Update to see each game begin and end.
 * When a game ends, the whole session's record so far is saved to a folder and passed to onGame.
 * RecordPlayer does the reverse, clicking the buttons at their recorded frames. Both depend on
 * RecordButton, which ties a press name to a button in the scene, and both count frames from their
 * own first Update.
 */
#include "game/scene/GameRecorder.h"

#include "game/core/StatementMemory.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <system_error>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/UiButton.h"
#include "game/characters/Boss.h"
#include "game/core/AppData.h"
#include "game/core/GameManager.h"
#include "game/core/GameSubjectType.h"
#include "game/ui/UIController.h"

namespace pelko {
namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t kStoreReserve = 1024 * 1024;

bool Active(const eng::Handle<eng::GameObject>& o) {
    return o && o->activeInHierarchy();
}

// Null when the panel is gone, the path finds no child, or the child has no button, so callers
// need one test.
eng::UiButton* ButtonAt(const eng::Handle<eng::GameObject>& panel, const std::string& path) {
    eng::GameObject* o = panel ? panel->FindChild(path) : nullptr;
    return o ? o->GetComponent<eng::UiButton>() : nullptr;
}

// FNV-1a over the questions the game was given: the same documents give the same text.
std::string ContentFingerprint(const GameData* data) {
    std::uint64_t h = 1469598103934665603ULL;
    // The 0xff after each text marks where it ends. UTF-8 text doesn't contain that byte, so "ab"
    // then "c" mixes differently from "a" then "bc".
    auto mix = [&h](std::string_view s) {
        for (unsigned char c : s) {
            h ^= c;
            h *= 1099511628211ULL;
        }
        h ^= 0xff;
        h *= 1099511628211ULL;
    };
    if (data) {
        for (const auto& [subject, record] : data->categories) {
            mix(ToString(subject));
            // Question sets and single questions may be null and are skipped. T or F follows the
            // description, so correcting an answer changes the fingerprint even when the wording
            // stays.
            if (record.categoryQuestins)
                for (const auto& q : record.categoryQuestins->Questions)
                    if (q) mix(q->QuestionDescription + (q->Answer ? "T" : "F"));
            if (record.bossQuestins)
                for (const auto& q : record.bossQuestins->Questions) {
                    if (!q) continue;
                    mix(q->text);
                    for (const std::string& a : q->answers) mix(a);
                }
        }
    }
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

// Warned of once a session: a disk without room says so on every game otherwise.
bool WriteAtomically(const fs::path& file, const std::string& text) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    // The temporary file is a neighbour of the target, which keeps the rename within one file
    // system. A reader then meets the old file or the complete new one, not half of it.
    fs::path tmp = file;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        // Opening the file is not checked separately: a stream that failed to open, or ran out of
        // room while writing, is caught here. The surrounding block closes the file before it is
        // renamed.
        if (!out.flush()) {
            out.close();
            fs::remove(tmp, ec);
            return false;
        }
    }
    fs::rename(tmp, file, ec);
    if (ec) fs::remove(tmp, ec);
    return !ec;
}

// Gives the score of the last game in the file, since a record is of its last game. A missing,
// unreadable or empty record gives -1, so even a first score of 0 beats it.
int BestScoreIn(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return -1;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto record = RecordFromJson(text, nullptr);
    if (!record || record->games.empty()) return -1;
    return record->games.back().score;
}

}  // namespace

// The one place that maps presses to buttons, used for recording and for replay. The paths are
// child names set where the panels are built, so renaming a button there breaks both directions.
// Null means the button isn't there now.
eng::UiButton* RecordButton(UIController& ui, std::string_view press) {
    if (press == "start") return ButtonAt(ui.StartTheGamePanel, "StartButton");
    if (press == "true") return ButtonAt(ui.QuestionDisplayPanel, "TrueButton");
    if (press == "false") return ButtonAt(ui.QuestionDisplayPanel, "FalseButton");
    if (press == "pause") return ButtonAt(ui.GamePanel, "TopBar/HomeButton");
    if (press == "resume") return ButtonAt(ui.PausePanel, "Card/ResumeButton");
    if (press == "pausehome") return ButtonAt(ui.PausePanel, "Card/HomeButton");
    if (press == "gameoverhome") return ButtonAt(ui.gameOverPanel, "Card/HomeButton");
    if (press.starts_with("subject:"))
        return ButtonAt(ui.SelectSubjectPanel, "Grid/Subject_" + std::string(press.substr(8)));
    // The length and digit tests keep the index within 0 to 3: "boss:2" gives entry 2.
    if (press.size() == 6 && press.starts_with("boss:") && press[5] >= '0' && press[5] <= '3')
        return ui.BossQuestionAnswers[static_cast<std::size_t>(press[5] - '0')].AnswerButton.Get();
    return nullptr;
}

// The name doesn't start with "game-", so the clean-up of old games in Save passes it by.
fs::path GameRecorder::BestFile(const fs::path& folder) {
    return folder / "best.json";
}

// Subscribes to clicks and game events and takes the seed and frame step. Listeners are registered
// with LifeToken, which ties them to this recorder's life. Without a running engine the record
// keeps its default seed and step.
void GameRecorder::Start() {
    eng::UiButton::AnyClick().AddListener([this](eng::UiButton& b) { OnClick(b); }, LifeToken());
    // The statements a game asks follow the player's memory of each subject: kept with the
    // record, so that a replay asks the same ones.
    record_.memory.clear();
    for (GameSubjectType subject : kAllGameSubjectTypes) {
        const std::string key = StatementMemory::StoreKey(subject);
        if (eng::Prefs::HasKey(key))
            record_.memory.emplace_back(ToString(subject), eng::Prefs::GetString(key));
    }
    if (eng::Engine* engine = eng::Engine::Current()) {
        record_.seed = engine->Options().seed;
        record_.frameTime = engine->Options().fixedFrameTime;
    }
    if (GameManager* gm = GameManager::Instance()) {
        // A lost game's report carries the record up to that game's end: the game ends here
        // as the next update would end it, so the record sent is the one written.
        eng::Handle<GameRecorder> self = this;
        gm->recordOfEndingGame = [self]() -> std::string {
            if (!self) return {};
            // EndGame clears inGame_, so the next Update won't end the same game a second time.
            if (self->inGame_) self->EndGame(!self->LeftByPauseHome());
            return self->record_.games.empty() ? std::string() : RecordToJson(self->record_);
        };
        gm->OnNextLevel().AddListener(
            [this] {
                if (!inGame_) return;
                game_.bossesDefeated += 1;
                if (!fightingBoss_.empty()) game_.bossEndings.push_back(fightingBoss_ + ":won");
                // Cleared so that EndGame doesn't also list this boss as lost, and so that Update
                // can pick up the next one.
                fightingBoss_.clear();
            },
            LifeToken());
        gm->OnTimeOut().AddListener(
            [this] {
                if (inGame_) game_.timeouts += 1;
            },
            LifeToken());
    }
}

// The press a click on `button` is, if it is one a record holds.
void GameRecorder::OnClick(eng::UiButton& button) {
    // Origins are set by the first Update; a click before that has no frame to be counted from and
    // is dropped.
    if (originFrame_ < 0) return;  // not started yet
    GameManager* gm = GameManager::Instance();
    UIController* ui = gm && gm->ui_Manager ? gm->ui_Manager.As<UIController>() : nullptr;
    if (!ui) return;
    // Built once, on the first click that gets here. A new press has to be added here, in
    // RecordButton and in KnownPress: if KnownPress doesn't know it, RecordFromJson refuses the
    // whole record.
    static const std::vector<std::string> presses = [] {
        std::vector<std::string> out = {"start",  "true",      "false",        "pause",
                                        "resume", "pausehome", "gameoverhome", "boss:0",
                                        "boss:1", "boss:2",    "boss:3"};
        for (GameSubjectType s : kAllGameSubjectTypes) out.push_back("subject:" + ToString(s));
        return out;
    }();
    for (const std::string& press : presses) {
        // Works backwards by asking for each press's button and comparing addresses. A button that
        // isn't there gives null and cannot match, and a click on any other button leaves no
        // trace.
        if (RecordButton(*ui, press) == &button) {
            Note(press);
            return;
        }
    }
}

void GameRecorder::Note(std::string press) {
    // Has to come before the move below, which empties press. BeginGame reads lastSubject_ later.
    if (press.starts_with("subject:")) lastSubject_ = press.substr(8);
    record_.events.push_back({eng::Time::FrameCount() - originFrame_,
                              eng::Time::GameTimeExact() - originTime_, std::move(press)});
}

// Called when the game turns active. The answer counters run on across games, so their values now
// are kept and subtracted at the end: 40 right at the start and 47 at the end make 7.
void GameRecorder::BeginGame() {
    GameManager* gm = GameManager::Instance();
    inGame_ = true;
    game_ = RecordedGame{};
    rightAtStart_ = AppData::CorrectAnswers();
    wrongAtStart_ = AppData::WrongAnswers();
    fightingBoss_.clear();
    record_.subjects.push_back(lastSubject_);
    // Language and content are taken at the session's first game and kept for the later ones,
    // because one record covers them all.
    if (record_.language.empty()) record_.language = AppData::CurrentLanguage();
    if (record_.content.empty() && gm) record_.content = ContentFingerprint(gm->gameData.get());
}

void GameRecorder::EndGame(bool lost) {
    GameManager* gm = GameManager::Instance();
    // Cleared before saving and calling onGame, so anything that asks for the record from there
    // finds the game already closed.
    inGame_ = false;
    game_.lost = lost;
    // A boss still noted here was met but not beaten, as a win would have cleared the name.
    if (!fightingBoss_.empty()) game_.bossEndings.push_back(fightingBoss_ + ":lost");
    fightingBoss_.clear();
    // Each beaten boss opens one more level, so two beaten bosses mean level 3.
    game_.levels = 1 + game_.bossesDefeated;
    // Leaving by home clears the score before this sees it: the last one seen in play stands.
    // A lost game keeps its score on the game-over card.
    if (gm && (lost || gm->gameActive())) game_.score = gm->score();
    game_.right = AppData::CorrectAnswers() - rightAtStart_;
    game_.wrong = AppData::WrongAnswers() - wrongAtStart_;
    // The game must be in the record before Save, which writes the record as a whole. onGame is
    // called even when Save writes nothing.
    record_.games.push_back(game_);
    Save();
    if (onGame) onGame(record_);
}

// Tells leaving from losing by the last recorded press, so the click must have been noted before
// the end of the game is seen.
bool GameRecorder::LeftByPauseHome() const {
    return !record_.events.empty() && record_.events.back().press == "pausehome";
}

void GameRecorder::Save() {
    // An empty folder turns writing off.
    if (folder.empty() || record_.games.empty()) return;
    // The player's coins and progress come first: no record takes room from a store that
    // cannot save.
    const eng::StoreTrouble trouble = eng::Prefs::Store().Trouble();
    if (trouble == eng::StoreTrouble::DiskFull || trouble == eng::StoreTrouble::CannotSave) return;
    const std::string text = RecordToJson(record_);
    // Records never take the room the store needs: they are written only with a megabyte to
    // spare beside two copies of them (the new one and the best).
    std::error_code spaceEc;
    // Asks about the parent because the folder itself may not exist until the first write. If the
    // question fails, the write is tried anyway.
    const fs::space_info space = fs::space(folder.parent_path(), spaceEc);
    // For a text of 200,000 bytes this wants 400,000 + 1,048,576 = 1,448,576 bytes free.
    if (!spaceEc && space.available < 2 * text.size() + kStoreReserve) {
        if (!writeWarned_)
            eng::Log::Warning("game record: not written, the disk is nearly full (" +
                              folder.string() + ")");
        writeWarned_ = true;
        return;
    }
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    // The stamp has a fixed width, from year down to second, so sorting by name below also sorts
    // by time. The number of games in the session comes after it.
    const std::string name =
        "game-" + std::string(stamp) + "-" + std::to_string(record_.games.size()) + ".json";
    if (!WriteAtomically(folder / name, text)) {
        if (!writeWarned_) eng::Log::Warning("game record: cannot write in " + folder.string());
        writeWarned_ = true;
        return;
    }
    // The last `keepLast` games stay; older ones go (the best has its own file).
    std::vector<fs::path> games;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string f = entry.path().filename().string();
        // The ".json" ending leaves out any temporary file, whose name ends in ".tmp".
        if (f.starts_with("game-") && f.ends_with(".json")) games.push_back(entry.path());
    }
    std::sort(games.begin(), games.end());
    // With keepLast at 20 and 23 files, indexes 0 to 2 are removed, the oldest three. A keepLast
    // of zero or less counts as 1, so one file stays.
    for (std::size_t i = 0; i + static_cast<std::size_t>(std::max(keepLast, 1)) < games.size(); ++i)
        fs::remove(games[i], ec);
    // An equal score leaves the earlier best in place. The best file holds the same text as the
    // game's own file, so it remains after that one is cleaned up.
    if (record_.games.back().score > BestScoreIn(BestFile(folder)))
        (void)WriteAtomically(BestFile(folder), text);
}

void GameRecorder::Update() {
    if (originFrame_ < 0) {
        originFrame_ = eng::Time::FrameCount();
        originTime_ = eng::Time::GameTimeExact();
    }
    GameManager* gm = GameManager::Instance();
    UIController* ui = gm && gm->ui_Manager ? gm->ui_Manager.As<UIController>() : nullptr;
    if (!gm || !ui) return;
    const bool active = gm->gameActive();
    // Acts on the change from inactive to active, so a game begins once however many frames it
    // lasts.
    if (active && !wasActive_) BeginGame();
    if (inGame_) {
        // Remembered in each active frame because EndGame may come after the score has been
        // cleared.
        if (active) game_.score = gm->score();
        // Noted once per fight, while no name is held, and kept until OnNextLevel or EndGame
        // clears it. The name is that of the boss's game object.
        if (Active(ui->BossQuestionDisplayPanel) && fightingBoss_.empty() && gm->currentBoss)
            fightingBoss_ = gm->currentBoss->gameObject().name();
        // A game the player left by the pause panel's home was not lost; any other end was.
        if (Active(ui->gameOverPanel) || !active) EndGame(!LeftByPauseHome());
    }
    // Set last, after the comparison above. While a finished game still counts as active behind
    // the game-over panel, this stays true and keeps a new game from beginning.
    wasActive_ = active;
}

// Clicks each recorded press once its frame is reached, counted from this player's first Update:
// with a first frame of 3, an event at frame 120 fires at frame 123.
void RecordPlayer::Update() {
    if (originFrame_ < 0) originFrame_ = eng::Time::FrameCount();
    GameManager* gm = GameManager::Instance();
    UIController* ui = gm && gm->ui_Manager ? gm->ui_Manager.As<UIController>() : nullptr;
    // next_ hasn't moved yet, so presses that fall due without a UI wait for it and are then made
    // in order.
    if (!ui) return;
    // A loop, not a single test, because several presses can share a frame and late ones have to
    // be caught up.
    while (next_ < record.events.size() &&
           record.events[next_].frame <= eng::Time::FrameCount() - originFrame_) {
        const std::string& press = record.events[next_].press;
        if (eng::UiButton* b = RecordButton(*ui, press)) {
            b->Click();
        } else {
            eng::Log::Warning("replay: no button for \"" + press + "\"");
        }
        // Moves on even when no button was found; otherwise the replay would stay at that press
        // and warn every frame.
        ++next_;
    }
}

// Overwrites the player's stored memory for the subjects in the record; subjects it doesn't name
// keep theirs, and names that don't parse are skipped.
void RestoreRecordMemory(const GameRecord& record) {
    for (const auto& [name, text] : record.memory)
        if (auto subject = TryParseGameSubjectType(name))
            eng::Prefs::SetString(StatementMemory::StoreKey(*subject), text);
}

}  // namespace pelko
