#pragma once
// A small record of a game: what the player pressed and when, on the game clock, with what the
// game needs to play it again exactly (its seed, frame step, language and content), and how the
// game ended. Plain data and JSON, no scene: a service can read and check one without a window.
//
// A record starts when the scene starts: every game of a session is played again from there,
// the ones before it included, so the record of a session's third game holds all three.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelko {

struct RecordEvent {
    long frame = 0;     // the frame the press was made in, counted from the scene's start
    double time = 0.0;  // game clock at the press, seconds from the scene's start
    // "start", "subject:POLITIKA", "true", "false", "boss:0".."boss:3", "pause", "resume",
    // "pausehome", "gameoverhome"
    std::string press;
};

// How one game ended, in the order its games were played.
struct RecordedGame {
    int score = 0;
    int levels = 1;
    int bossesDefeated = 0;
    int right = 0;
    int wrong = 0;
    int timeouts = 0;
    bool lost = false;
    // "Zemlar:won", "Alien:lost": every boss fight, in order.
    std::vector<std::string> bossEndings;
};

struct GameRecord {
    static constexpr int kFormat = 1;
    int format = kFormat;
    std::string content;  // a fingerprint of the questions the game had
    std::uint64_t seed = 1;
    float frameTime = 1.0f / 60.0f;
    std::string language;
    std::vector<std::string> subjects;  // in the order they were played
    std::vector<RecordEvent> events;
    std::vector<RecordedGame> games;  // the last one is the game this record is of
};

// "record: score=S levels=L bosses_defeated=B right=R wrong=W timeouts=T ended=lost|home
// bosses=Zemlar:won,Alien:lost"
std::string RecordSummary(const RecordedGame& game);

std::string RecordToJson(const GameRecord& record);
// The record, or nullopt with the reason (member and fault) in *error. Bounded: at most
// kMaxEvents presses and kMaxGames games, times and frames in order.
std::optional<GameRecord> RecordFromJson(std::string_view text, std::string* error);

inline constexpr std::size_t kMaxRecordEvents = 200000;
inline constexpr std::size_t kMaxRecordGames = 10000;

// True for a press a record may hold.
bool KnownPress(std::string_view press);

}  // namespace pelko
