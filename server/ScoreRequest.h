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
    std::string id;      // 16 lowercase hex digits, one per installation
    std::string player;  // shown name: 1..24 printable characters
    std::int64_t score = 0;
};

struct ParseError {
    std::string message;
};

// Board names: 1..32 of [A-Za-z0-9_-].
bool ValidBoardName(std::string_view name);
bool ValidPlayerId(std::string_view id);
// 1..24 code points of valid UTF-8, no control, format or markup characters, no leading or
// trailing space.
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

}  // namespace pelko::scores
