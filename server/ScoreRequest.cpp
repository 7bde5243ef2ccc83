/*
 * Checks and converts the untyped text of a request into values the server can use. ParseReport
 * runs the body through the board, id and name validators and stops at the first field that fails;
 * ValidPlayerName in turn walks the text with Next and Refused. ParseLimit and ClientAddress
 * handle the query value and the forwarding header. The functions keep no state, so they may run
 * on several threads at once.
 */
#include "server/ScoreRequest.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include <nlohmann/json.hpp>

namespace pelko::scores {
namespace {

// Decodes one UTF-8 code point; false on anything malformed or overlong.
bool Next(std::string_view s, std::size_t& i, char32_t& cp) {
    // Needs i < s.size(). On success i moves past the whole sequence; on failure the caller should
    // stop, since i may or may not have moved.
    auto c = static_cast<unsigned char>(s[i]);
    int n;
    char32_t min;
    if (c < 0x80) {
        cp = c;
        ++i;
        return true;
    } else if ((c >> 5) == 6) {
        // The lead byte gives the number of continuation bytes, the smallest value that length may
        // encode, and the first payload bits. For C3 A9, n is 1 and cp starts as 3; the loop then
        // makes (3 << 6) | 0x29 = 0xE9.
        n = 1, min = 0x80, cp = c & 0x1F;
    } else if ((c >> 4) == 14) {
        n = 2, min = 0x800, cp = c & 0x0F;
    } else if ((c >> 3) == 30) {
        n = 3, min = 0x10000, cp = c & 0x07;
    } else {
        return false;
    }
    // The last continuation byte is at i + n, so a sequence cut off by the end of the text is
    // refused before it is read.
    if (i + static_cast<std::size_t>(n) >= s.size()) return false;
    for (int k = 1; k <= n; ++k) {
        auto d = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((d >> 6) != 2) return false;
        cp = (cp << 6) | (d & 0x3F);
    }
    i += static_cast<std::size_t>(n) + 1;
    // The minimum rejects overlong forms: C0 80 decodes to 0, below 0x80. Surrogates and values
    // past the Unicode range are refused as well.
    return cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}

// Besides controls and angle brackets, this covers zero-width characters, line separators and
// direction overrides, which could make a shown name misleading or break its row.
bool Refused(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || (cp >= 0x200B && cp <= 0x200F) ||
           (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2060 && cp <= 0x206F) || cp == 0xFEFF ||
           (cp >= 0xFFF9 && cp <= 0xFFFB) || cp == U'<' || cp == U'>';
}

}  // namespace

bool ValidBoardName(std::string_view name) {
    if (name.empty() || name.size() > 32) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
    return true;
}

bool ValidPlayerId(std::string_view id) {
    if (id.size() != 16) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool ValidPlayerName(std::string_view name) {
    if (name.empty() || name.front() == ' ' || name.back() == ' ') return false;
    std::size_t i = 0, count = 0;
    while (i < name.size()) {
        char32_t cp = 0;
        if (!Next(name, i, cp) || Refused(cp)) return false;
        // Counts code points, not bytes, so 24 two-byte letters (48 bytes) still pass.
        if (++count > kMaxNameCodepoints) return false;
    }
    return count > 0;
}

std::optional<Report> ParseReport(std::string_view body, ParseError& error) {
    auto fail = [&error](const char* m) -> std::optional<Report> {
        error.message = m;
        return std::nullopt;
    };
    if (body.size() > kMaxBody) return fail("the body is too large");
    // The last argument turns exceptions off; malformed text yields a discarded value instead.
    nlohmann::json j = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) return fail("the body is not a JSON object");
    Report r;
    // Returns null for a missing key or a value that is not a string. The pointer refers into j
    // and is valid while j is unchanged.
    auto str = [&j](const char* k) -> const std::string* {
        auto it = j.find(k);
        return it != j.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
    };
    const std::string* board = str("board");
    if (!board || !ValidBoardName(*board)) return fail("'board' must be 1-32 of A-Z a-z 0-9 _ -");
    const std::string* id = str("id");
    if (!id || !ValidPlayerId(*id)) return fail("'id' must be 16 lowercase hex digits");
    const std::string* player = str("player");
    if (!player || !ValidPlayerName(*player))
        return fail("'player' must be 1-24 printable characters");
    auto score = j.find("score");
    if (score == j.end() || !score->is_number_integer())
        return fail("'score' must be a whole number");
    // Unsigned values are compared as unsigned, because one above the signed 64-bit maximum would
    // turn negative in an int64 and slip under the limit. A score written as 5.0 is a float and
    // was already refused above.
    if (score->is_number_unsigned()
            ? score->get<std::uint64_t>() > static_cast<std::uint64_t>(kMaxScore)
            : (score->get<std::int64_t>() < 0 || score->get<std::int64_t>() > kMaxScore))
        return fail("'score' must be between 0 and 1000000000");
    r.board = *board;
    r.id = *id;
    r.player = *player;
    r.score = score->get<std::int64_t>();
    return r;
}

std::optional<int> ParseLimit(std::string_view text) {
    if (text.empty()) return 10;
    int v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The end pointer must reach the end of the text, so "10x" fails although 10 was parsed.
    // Overflow shows up in ec, and "-5" parses but falls below 1.
    if (ec != std::errc() || p != text.data() + text.size() || v < 1 || v > kMaxLimit)
        return std::nullopt;
    return v;
}

std::string ClientAddress(const std::string& peer, std::string_view forwardedFor,
                          const std::vector<std::string>& trustedProxies) {
    auto trusted = [&](std::string_view a) {
        return std::find(trustedProxies.begin(), trustedProxies.end(), a) != trustedProxies.end();
    };
    if (!trusted(peer) || forwardedFor.empty() || forwardedFor.size() > 2048) return peer;
    auto address = [](std::string_view a) {
        return !a.empty() && a.size() <= 45 && std::all_of(a.begin(), a.end(), [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c)) || c == '.' || c == ':';
        });
    };
    // Entries are read from the right because proxies append to the header, while the left part
    // can be whatever the client sent. With P a listed proxy, "A, B, P" skips P and returns B; A
    // is never looked at.
    std::string_view rest = forwardedFor;
    while (!rest.empty()) {
        std::size_t comma = rest.rfind(',');
        std::string_view entry = comma == std::string_view::npos ? rest : rest.substr(comma + 1);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(0, comma);
        while (!entry.empty() && (entry.front() == ' ' || entry.front() == '\t'))
            entry.remove_prefix(1);
        while (!entry.empty() && (entry.back() == ' ' || entry.back() == '\t'))
            entry.remove_suffix(1);
        if (!address(entry)) return peer;
        if (!trusted(entry)) return std::string(entry);
    }
    // Reached when the whole list names listed proxies.
    return peer;
}

std::string ErrorJson(std::string_view message) {
    return nlohmann::json{{"error", std::string(message)}}.dump();
}

}  // namespace pelko::scores
