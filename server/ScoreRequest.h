#pragma once
// What pelko-scores accepts, checked before anything reaches Redis: the board name, the
// player's id and name, the score, the size of the body.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelko::scores {

inline constexpr std::size_t kMaxBody = 1024;
inline constexpr std::size_t kMaxNameCodepoints = 24;
inline constexpr std::int64_t kMaxScore = 1'000'000'000;
inline constexpr int kMaxLimit = 100;

struct Report {
    std::string board;
    std::string id;      // a guest's 16 lowercase hex digits, or "s-" and a social network id
    std::string player;  // shown name: 1..24 printable characters
    std::int64_t score = 0;
};

// What the game's own rules allow (the defaults are those of the shipped game_data.json): a
// right answer earns at most (combo + 1) x points x the full countdown, a level's boss comes
// only after `levelSeconds` of walking, and the next statement reaches the hero no sooner
// than `minSecondsPerAnswer` after the last one.
struct ScoreRules {
    int answerSeconds = 12;
    int pointsPerStep = 10;
    int bossAnswerSeconds = 15;
    int bossPointsPerStep = 25;
    double levelSeconds = 100.0;
    double minSecondsPerAnswer = 1.5;

    // The values the game itself reads from its configuration (questinTimerDuration,
    // bossQuestinTimerDuration, normalScoreData, bossScoreData, delayBeforeBossFight); members
    // that are missing keep their defaults. Throws std::runtime_error on a wrong type.
    static ScoreRules FromGameData(const std::string& json);
};

// The highest score any game lasting `seconds` could reach: every answer right in a row, each
// at once with the whole countdown left, the bosses at the top of the combo.
std::int64_t MaxReachableScore(const ScoreRules& rules, double seconds);

struct ParseError {
    std::string message;
};

// Board names: 1..32 of [A-Za-z0-9_-].
bool ValidBoardName(std::string_view name);
bool ValidPlayerId(std::string_view id);  // a guest's id
bool ValidSocialId(std::string_view id);  // "s-" and 1..64 of [A-Za-z0-9_.-]
bool ValidReportId(std::string_view id);  // either
// A combining mark (Unicode general category M) of the scripts a name may well use.
bool IsCombiningMark(char32_t cp);
// 1..24 code points of valid UTF-8, no control, format or markup characters, no leading or
// trailing space; not only or mostly combining marks, and no more than two marks on a letter.
bool ValidPlayerName(std::string_view name);

// A report body: {"board": ..., "id": ..., "player": ..., "score": ...}. Either the report or
// the reason it is refused.
std::optional<Report> ParseReport(std::string_view body, ParseError& error);

// The "limit" query value: 1..100, 10 when absent; nullopt when malformed.
std::optional<int> ParseLimit(std::string_view text);

// The client a request is counted against. Behind a proxy every request comes from the proxy,
// so only when the peer is one of `trustedProxies` is X-Forwarded-For read: its rightmost
// address that is not itself a trusted proxy (what the proxy saw). Anything else, or an entry
// that is not an address, counts against the peer.
std::string ClientAddress(const std::string& peer, std::string_view forwardedFor,
                          const std::vector<std::string>& trustedProxies);

// {"error": message}
std::string ErrorJson(std::string_view message);
// {"error": message, "refused": "report"}: the report itself is bad and never will be taken,
// so the game may drop it (any other refusal is worth another try).
std::string RefusedJson(std::string_view message);

// A short tag that tells two players of the same name apart on a board (it reveals nothing of
// the id it comes from).
std::string PlayerTag(std::string_view id);

}  // namespace pelko::scores
