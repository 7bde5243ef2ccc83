/*
 * Checks and parses what clients send, and works out the highest score the game rules allow for a
 * given time. ParseReport() runs the board, id and name validators over a JSON body, and the name
 * check decodes UTF-8 one code point at a time. ClientAddress() picks the address a request counts
 * against, and PlayerTag() and the JSON helpers shape answers. ScoreRules::FromGameData() fills
 * the rules that MaxReachableScore() turns into a bound. The functions keep no state between
 * calls.
 */
#include "server/ScoreRequest.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

namespace pelko::scores {
namespace {

// Decodes one UTF-8 code point; false on anything malformed or overlong.
bool Next(std::string_view s, std::size_t& i, char32_t& cp) {
    // The caller must pass i < s.size(). The lead byte gives the number of following bytes n, the
    // first payload bits and the smallest value that needs this length. The bytes C3 A9 give n = 1
    // and cp = 3, then (3 << 6) | 0x29 = 0xE9.
    auto c = static_cast<unsigned char>(s[i]);
    int n;
    char32_t min;
    if (c < 0x80) {
        cp = c;
        ++i;
        return true;
    } else if ((c >> 5) == 6) {
        n = 1, min = 0x80, cp = c & 0x1F;
    } else if ((c >> 4) == 14) {
        n = 2, min = 0x800, cp = c & 0x0F;
    } else if ((c >> 3) == 30) {
        n = 3, min = 0x10000, cp = c & 0x07;
    } else {
        return false;
    }
    // The last following byte sits at i + n and must lie inside the text; this refuses a sequence
    // cut off at the end.
    if (i + static_cast<std::size_t>(n) >= s.size()) return false;
    for (int k = 1; k <= n; ++k) {
        auto d = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((d >> 6) != 2) return false;
        cp = (cp << 6) | (d & 0x3F);
    }
    i += static_cast<std::size_t>(n) + 1;
    // The min test refuses overlong forms: C0 80 decodes to 0, below 0x80. Surrogates and values
    // past the Unicode range fail too.
    return cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}

// Covers control characters, zero-width and direction characters, line separators, the byte order
// mark, annotation marks and angle brackets. The zero-width joiner U+200D is among them, so emoji
// joined with it are refused.
bool Refused(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || (cp >= 0x200B && cp <= 0x200F) ||
           (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2060 && cp <= 0x206F) || cp == 0xFEFF ||
           (cp >= 0xFFF9 && cp <= 0xFFFB) || cp == U'<' || cp == U'>';
}

// Combining marks (general category M) of the scripts players write in, and the blocks of marks
// that exist only to be stacked.
constexpr std::pair<char32_t, char32_t> kMarks[] = {
    {0x0300, 0x036F},   {0x0483, 0x0489},   {0x0591, 0x05BD},   {0x05BF, 0x05BF},
    {0x05C1, 0x05C2},   {0x05C4, 0x05C5},   {0x05C7, 0x05C7},   {0x0610, 0x061A},
    {0x064B, 0x065F},   {0x0670, 0x0670},   {0x06D6, 0x06DC},   {0x06DF, 0x06E4},
    {0x06E7, 0x06E8},   {0x06EA, 0x06ED},   {0x0711, 0x0711},   {0x0730, 0x074A},
    {0x07A6, 0x07B0},   {0x07EB, 0x07F3},   {0x0816, 0x082D},   {0x0859, 0x085B},
    {0x08D3, 0x0903},   {0x093A, 0x094F},   {0x0951, 0x0957},   {0x0962, 0x0963},
    {0x0981, 0x0983},   {0x09BC, 0x09D7},   {0x0A01, 0x0A03},   {0x0A3C, 0x0A51},
    {0x0A81, 0x0A83},   {0x0ABC, 0x0ACD},   {0x0B01, 0x0B03},   {0x0B3C, 0x0B57},
    {0x0BBE, 0x0BCD},   {0x0C00, 0x0C04},   {0x0C3E, 0x0C56},   {0x0CBC, 0x0CD6},
    {0x0D00, 0x0D03},   {0x0D3E, 0x0D4D},   {0x0E31, 0x0E31},   {0x0E34, 0x0E3A},
    {0x0E47, 0x0E4E},   {0x0EB1, 0x0EB1},   {0x0EB4, 0x0EBC},   {0x0EC8, 0x0ECD},
    {0x0F18, 0x0F19},   {0x0F35, 0x0F39},   {0x0F71, 0x0F84},   {0x102B, 0x103E},
    {0x135D, 0x135F},   {0x1712, 0x1714},   {0x17B4, 0x17D3},   {0x180B, 0x180D},
    {0x1AB0, 0x1AFF},   {0x1B00, 0x1B04},   {0x1DC0, 0x1DFF},   {0x20D0, 0x20FF},
    {0x2CEF, 0x2CF1},   {0x2DE0, 0x2DFF},   {0x302A, 0x302F},   {0x3099, 0x309A},
    {0xA66F, 0xA672},   {0xA674, 0xA67D},   {0xA69E, 0xA69F},   {0xA8E0, 0xA8F1},
    {0xFE00, 0xFE0F},   {0xFE20, 0xFE2F},   {0x1D165, 0x1D169}, {0x1D16D, 0x1D172},
    {0x1D17B, 0x1D182}, {0x1D185, 0x1D18B}, {0x1D1AA, 0x1D1AD}, {0xE0100, 0xE01EF},
};

}  // namespace

bool IsCombiningMark(char32_t cp) {
    // Both ends of a range belong to it; a lone mark is written as a range with equal ends.
    for (const auto& [lo, hi] : kMarks)
        if (cp >= lo && cp <= hi) return true;
    return false;
}

bool ValidSocialId(std::string_view id) {
    // Lengths 3 to 66 are the two characters of "s-" plus 1 to 64 more. The cast matters because
    // isalnum is undefined for negative char values.
    if (id.size() < 3 || id.size() > 66 || id.substr(0, 2) != "s-") return false;
    for (char c : id.substr(2))
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.'))
            return false;
    return true;
}

bool ValidReportId(std::string_view id) {
    // The two forms cannot overlap, as 's' is no hex digit, so a valid id tells by itself which
    // kind of player it names.
    return ValidPlayerId(id) || ValidSocialId(id);
}

bool ValidBoardName(std::string_view name) {
    // The allowed characters leave out braces and colons, so a name can stand inside a Redis key
    // without changing its structure.
    if (name.empty() || name.size() > 32) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
    return true;
}

bool ValidPlayerId(std::string_view id) {
    // Uppercase digits are refused, which leaves one spelling for each id.
    if (id.size() != 16) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool ValidPlayerName(std::string_view name) {
    if (name.empty() || name.front() == ' ' || name.back() == ' ') return false;
    // count is code points so far, marks the combining ones among them, run the marks since the
    // last other character. At the end marks must be less than half: 2 of 5 pass (4 < 5), while
    // one letter with one mark fails (2 < 2 is false).
    std::size_t i = 0, count = 0, marks = 0, run = 0;
    while (i < name.size()) {
        char32_t cp = 0;
        if (!Next(name, i, cp) || Refused(cp)) return false;
        if (++count > kMaxNameCodepoints) return false;
        if (IsCombiningMark(cp)) {
            // A third mark in a row brings run to 3 and refuses the name; any other character sets
            // it back to 0.
            ++marks;
            // A mark first, or a pile of them on one letter, is the stacked-marks trick.
            if (count == 1 || ++run > 2) return false;
        } else {
            run = 0;
        }
    }
    // Only or mostly marks: nothing a board can show as a name.
    return count > 0 && marks * 2 < count;
}

std::optional<Report> ParseReport(std::string_view body, ParseError& error) {
    // Gives each refusal one shape: the message goes into error and an empty optional comes back.
    // The first failed check decides the message.
    auto fail = [&error](const char* m) -> std::optional<Report> {
        error.message = m;
        return std::nullopt;
    };
    // Comes before parsing, so that the size of the body bounds the parser's work.
    if (body.size() > kMaxBody) return fail("the body is too large");
    // The last argument turns exceptions off: malformed text yields a discarded value, tested on
    // the next line.
    nlohmann::json j = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) return fail("the body is not a JSON object");
    Report r;
    // Returns a pointer into j, or nullptr when the member is missing or no string. It is good
    // only while j lives, so the values are copied into the report.
    auto str = [&j](const char* k) -> const std::string* {
        auto it = j.find(k);
        return it != j.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
    };
    const std::string* board = str("board");
    if (!board || !ValidBoardName(*board)) return fail("'board' must be 1-32 of A-Z a-z 0-9 _ -");
    const std::string* id = str("id");
    if (!id || !ValidReportId(*id))
        return fail("'id' must be 16 lowercase hex digits or s- and a social network id");
    const std::string* player = str("player");
    if (!player || !ValidPlayerName(*player))
        return fail("'player' must be 1-24 printable characters, not mostly combining marks");
    auto score = j.find("score");
    // Holds for signed and unsigned integers only: 12.0 and 1e3 are parsed as floating point and
    // refused.
    if (score == j.end() || !score->is_number_integer())
        return fail("'score' must be a whole number");
    // Unsigned values are compared as unsigned, because one above the int64 range would come out
    // negative if read as signed: 18446744073709551615 would become -1. After this test the int64
    // read below cannot overflow.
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
    // from_chars takes no leading blank or plus sign and reports overflow. In "10x" it stops at
    // the x, so p is not at the end and the value is refused.
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size() || v < 1 || v > kMaxLimit)
        return std::nullopt;
    return v;
}

std::string ClientAddress(const std::string& peer, std::string_view forwardedFor,
                          const std::vector<std::string>& trustedProxies) {
    // Compares text exactly, so a proxy must be listed in the spelling in which its address
    // arrives.
    auto trusted = [&](std::string_view a) {
        return std::find(trustedProxies.begin(), trustedProxies.end(), a) != trustedProxies.end();
    };
    if (!trusted(peer) || forwardedFor.empty() || forwardedFor.size() > 2048) return peer;
    // Tests length and alphabet only; it does not parse the address.
    auto address = [](std::string_view a) {
        return !a.empty() && a.size() <= 45 && std::all_of(a.begin(), a.end(), [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c)) || c == '.' || c == ':';
        });
    };
    std::string_view rest = forwardedFor;
    // Goes from right to left, because each proxy appends the address it saw, while entries
    // further left may be whatever the client wrote. With "a, b, c" and c trusted, c is skipped
    // and b returned without a being looked at.
    while (!rest.empty()) {
        std::size_t comma = rest.rfind(',');
        std::string_view entry = comma == std::string_view::npos ? rest : rest.substr(comma + 1);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(0, comma);
        while (!entry.empty() && (entry.front() == ' ' || entry.front() == '\t'))
            entry.remove_prefix(1);
        while (!entry.empty() && (entry.back() == ' ' || entry.back() == '\t'))
            entry.remove_suffix(1);
        // An empty entry, as in "a,,b", counts as no address, so the walk ends at the peer once it
        // gets there.
        if (!address(entry)) return peer;
        if (!trusted(entry)) return std::string(entry);
    }
    // Reached when the entries were all trusted proxies.
    return peer;
}

std::string ErrorJson(std::string_view message) {
    // The JSON library escapes quotes and backslashes in the message.
    return nlohmann::json{{"error", std::string(message)}}.dump();
}

std::string RefusedJson(std::string_view message) {
    return nlohmann::json{{"error", std::string(message)}, {"refused", "report"}}.dump();
}

std::string PlayerTag(std::string_view id) {
    // The result folds the upper 16 bits of the hash into the lower 16. An empty id leaves h at
    // 0x811C9DC5, and 0x811C ^ 0x9DC5 gives "1cd9". Different ids can share a tag, so it must not
    // serve as a key.
    std::uint32_t h = 2166136261u;  // FNV-1a: 16 bits of it tell names apart, nothing more
    for (char c : id) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    char out[5];
    std::snprintf(out, sizeof out, "%04x", (h ^ (h >> 16)) & 0xFFFFu);
    return out;
}

ScoreRules ScoreRules::FromGameData(const std::string& text) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) throw std::runtime_error("not a JSON object");
    ScoreRules r;
    // A missing member leaves out as it was. The type of out picks the conversion, so a fraction
    // given for an int field is cut off.
    auto number = [](const nlohmann::json& o, const char* key, auto& out) {
        auto it = o.find(key);
        if (it == o.end()) return;
        if (!it->is_number()) throw std::runtime_error(std::string(key) + " is not a number");
        out = it->get<std::remove_reference_t<decltype(out)>>();
    };
    number(j, "questinTimerDuration", r.answerSeconds);
    number(j, "bossQuestinTimerDuration", r.bossAnswerSeconds);
    number(j, "delayBeforeBossFight", r.levelSeconds);
    if (auto it = j.find("normalScoreData"); it != j.end() && it->is_object())
        number(*it, "minScoreForRightAnswer", r.pointsPerStep);
    if (auto it = j.find("bossScoreData"); it != j.end() && it->is_object())
        number(*it, "minScoreForRightAnswer", r.bossPointsPerStep);
    // minSecondsPerAnswer is not read from the text and keeps its default.
    return r;
}

std::int64_t MaxReachableScore(const ScoreRules& rules, double seconds) {
    // Written as a negation so that NaN gives 0 as well as a negative time.
    if (!(seconds >= 0)) return 0;
    seconds = std::min(seconds, 1e9);
    // The lower bound of 0.01 keeps the division below from dividing by zero. The result does not
    // fall as seconds grow, which the search in MinAgeMs() relies on.
    const double gap = std::max(rules.minSecondsPerAnswer, 0.01);
    // Statements: one at the start and one per gap after it; bosses: one per full level.
    const double answers = std::floor(seconds / gap) + 1;
    // Without a level length there is no limit from walking, so as many bosses as statements are
    // assumed.
    const double bosses =
        rules.levelSeconds > 0 ? std::floor(seconds / rules.levelSeconds) : answers;
    // The cast comes first so that the product is not computed in int, where it could overflow.
    const double each = static_cast<double>(rules.pointsPerStep) * rules.answerSeconds;
    const double bossEach = static_cast<double>(rules.bossPointsPerStep) * rules.bossAnswerSeconds;
    // Combo steps 1..n for the statements, n+1..n+b for the bosses: sum of k over each run.
    auto sum = [](double from, double to) { return (from + to) * (to - from + 1) / 2; };
    // With the default rules, 100 seconds give floor(66.7) + 1 = 67 answers and 1 boss. The
    // statements bring 120 x 2278 = 273360, the boss at step 68 brings 375 x 68 = 25500, together
    // 298860. Negative points count as 0.
    const double total =
        std::max(0.0, each) * sum(1, answers) +
        std::max(0.0, bossEach) * (bosses > 0 ? sum(answers + 1, answers + bosses) : 0);
    // Casting a double beyond the int64 range is undefined, so totals close to that limit, and
    // NaN, become the largest value.
    if (!(total < 9.2e18)) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(total);
}

}  // namespace pelko::scores
