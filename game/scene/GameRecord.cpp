/*
 * Turns a GameRecord into JSON text and back, and gives one game's result as a single line.
 * Reading is strict: RecordFromJson checks members one after another through Member and IntIn, and
 * the first fault ends it with a reason and no record. KnownPress is the shared vocabulary, used
 * for the events and, with a "subject:" prefix, for the subject list. The code keeps no state and
 * needs no scene, and a caller that doesn't want the reason may pass a null error.
 */
#include "game/scene/GameRecord.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>

#include "game/core/GameSubjectType.h"

namespace pelko {
namespace {

using nlohmann::json;

// Finds a member and checks its type, or writes the reason to error and returns null. The pointer
// leads into obj, so it is valid while that document lives. `at` is the path put before the name,
// as in "events[3].frame: missing".
const json* Member(const json& obj, const char* name, json::value_t type, const std::string& at,
                   std::string* error) {
    auto it = obj.find(name);
    if (it == obj.end()) {
        if (error) *error = at + name + ": missing";
        return nullptr;
    }
    // Numbers are matched loosely because the parser picks the type from the text: 5 becomes
    // unsigned, -5 integer and 5.0 float. An exact comparison would refuse a time written as 5.
    // Callers that need a whole number check that themselves.
    const bool numberWanted = type == json::value_t::number_integer ||
                              type == json::value_t::number_unsigned ||
                              type == json::value_t::number_float;
    if (numberWanted ? !it->is_number() : it->type() != type) {
        if (error) *error = at + name + ": wrong type";
        return nullptr;
    }
    return &*it;
}

// Accepts whole numbers within lo and hi, both included; 5.0 is refused because it parses as a
// float. `out` may be written even when the answer is false, so use it only after true. hi must
// not be negative, since it is cast to unsigned below.
bool IntIn(const json& v, long long lo, long long hi, long long& out) {
    if (!v.is_number_integer() && !v.is_number_unsigned()) return false;
    if (v.is_number_unsigned()) {
        auto u = v.get<unsigned long long>();
        // Compared while still unsigned: a value above the signed range would change when cast,
        // and could then look like a small or negative number.
        if (u > static_cast<unsigned long long>(hi)) return false;
        out = static_cast<long long>(u);
    } else {
        out = v.get<long long>();
    }
    return out >= lo && out <= hi;
}

}  // namespace

bool KnownPress(std::string_view press) {
    static constexpr std::string_view kPlain[] = {"start",  "true",      "false",       "pause",
                                                  "resume", "pausehome", "gameoverhome"};
    for (std::string_view p : kPlain)
        if (press == p) return true;
    // Exactly one digit from 0 to 3 may follow, so "boss:2" passes while "boss:4" and "boss:12"
    // don't. RecordButton uses the same digit as an array index.
    if (press.size() == 6 && press.starts_with("boss:") && press[5] >= '0' && press[5] <= '3')
        return true;
    if (press.starts_with("subject:")) {
        // The subject's name starts at index 8, after "subject:", and has to equal a known name in
        // full, letter case included.
        for (GameSubjectType s : kAllGameSubjectTypes)
            if (press.substr(8) == ToString(s)) return true;
    }
    return false;
}

std::string RecordSummary(const RecordedGame& g) {
    // The fixed words, six ints of up to 11 characters each and "lost" or "home" come to about 150
    // characters, so they fit. Boss endings have no length limit and are therefore appended to the
    // string instead.
    char buf[200];
    std::snprintf(buf, sizeof buf,
                  "record: score=%d levels=%d bosses_defeated=%d right=%d wrong=%d timeouts=%d "
                  "ended=%s bosses=",
                  g.score, g.levels, g.bossesDefeated, g.right, g.wrong, g.timeouts,
                  g.lost ? "lost" : "home");
    std::string line = buf;
    for (std::size_t i = 0; i < g.bossEndings.size(); ++i)
        line += (i ? "," : "") + g.bossEndings[i];
    if (g.bossEndings.empty()) line += "none";
    return line;
}

// Builds the arrays first, then moves them into the document. Member names must match those
// RecordFromJson asks for. Strings have to be valid UTF-8, because dump throws on anything else.
std::string RecordToJson(const GameRecord& r) {
    json events = json::array();
    for (const RecordEvent& e : r.events)
        events.push_back({{"frame", e.frame}, {"time", e.time}, {"press", e.press}});
    json games = json::array();
    for (const RecordedGame& g : r.games)
        games.push_back({{"score", g.score},
                         {"levels", g.levels},
                         {"bossesDefeated", g.bossesDefeated},
                         {"right", g.right},
                         {"wrong", g.wrong},
                         {"timeouts", g.timeouts},
                         {"lost", g.lost},
                         {"bossEndings", g.bossEndings}});
    // frameTime widens from float to double here and is cast back on reading, which returns the
    // same float, so a replay steps exactly as the game did.
    json doc = {{"format", r.format},          {"content", r.content},     {"seed", r.seed},
                {"frameTime", r.frameTime},    {"language", r.language},   {"subjects", r.subjects},
                {"events", std::move(events)}, {"games", std::move(games)}};
    return doc.dump(1) + "\n";
}

std::optional<GameRecord> RecordFromJson(std::string_view text, std::string* error) {
    auto fail = [error](std::string why) -> std::optional<GameRecord> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    // The last argument turns parse exceptions off; bad text gives a discarded value instead,
    // which the next line tests.
    json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) return fail("not JSON");
    if (!doc.is_object()) return fail("a record is an object");
    GameRecord r;
    long long n = 0;
    const json* v = Member(doc, "format", json::value_t::number_integer, "", error);
    if (!v) return std::nullopt;
    if (!IntIn(*v, 1, 1000, n)) return fail("format: not a format version");
    if (n != GameRecord::kFormat)
        return fail("format: version " + std::to_string(n) + " is not one this game reads");
    r.format = static_cast<int>(n);
    if (!(v = Member(doc, "content", json::value_t::string, "", error))) return std::nullopt;
    r.content = v->get<std::string>();
    if (!(v = Member(doc, "seed", json::value_t::number_unsigned, "", error))) return std::nullopt;
    // Member lets any number through, so this refuses a seed such as 1.5 or -1. Zero is allowed.
    if (!v->is_number_unsigned() && !(v->is_number_integer() && v->get<long long>() >= 0))
        return fail("seed: not a whole number");
    r.seed = v->get<std::uint64_t>();
    if (!(v = Member(doc, "frameTime", json::value_t::number_float, "", error)))
        return std::nullopt;
    const double ft = v->get<double>();
    // Written as a negated range so that a value failing both comparisons, as NaN would, is
    // refused too.
    if (!(ft >= 1.0 / 1000.0 && ft <= 0.25)) return fail("frameTime: out of range");
    r.frameTime = static_cast<float>(ft);
    if (!(v = Member(doc, "language", json::value_t::string, "", error))) return std::nullopt;
    r.language = v->get<std::string>();
    if (!(v = Member(doc, "subjects", json::value_t::array, "", error))) return std::nullopt;
    for (const json& s : *v) {
        // The prefix is added so that KnownPress can check a bare name. An empty list is accepted.
        if (!s.is_string() || !KnownPress("subject:" + s.get<std::string>()))
            return fail("subjects: not a subject");
        r.subjects.push_back(s.get<std::string>());
        if (r.subjects.size() > kMaxRecordGames) return fail("subjects: too many");
    }
    if (!(v = Member(doc, "events", json::value_t::array, "", error))) return std::nullopt;
    if (v->size() > kMaxRecordEvents) return fail("events: too many");
    // Each event's frame and time become the lower bound for the next. Equal values pass, since
    // two presses can share a frame: frames 10, 10, 12 are in order, while 10, 9 is refused.
    long lastFrame = 0;
    double lastTime = 0.0;
    for (std::size_t i = 0; i < v->size(); ++i) {
        const json& e = (*v)[i];
        const std::string at = "events[" + std::to_string(i) + "].";
        // Cuts the trailing dot off the path, giving "events[3]: not an object".
        if (!e.is_object()) return fail(at.substr(0, at.size() - 1) + ": not an object");
        const json* f = Member(e, "frame", json::value_t::number_integer, at, error);
        if (!f) return std::nullopt;
        if (!IntIn(*f, lastFrame, 1LL << 40, n)) return fail(at + "frame: out of order");
        const json* t = Member(e, "time", json::value_t::number_float, at, error);
        if (!t) return std::nullopt;
        const double time = t->get<double>();
        if (!std::isfinite(time) || time < lastTime) return fail(at + "time: out of order");
        const json* p = Member(e, "press", json::value_t::string, at, error);
        if (!p) return std::nullopt;
        if (!KnownPress(p->get<std::string>())) return fail(at + "press: not a press");
        lastFrame = static_cast<long>(n);
        lastTime = time;
        r.events.push_back({lastFrame, time, p->get<std::string>()});
    }
    if (!(v = Member(doc, "games", json::value_t::array, "", error))) return std::nullopt;
    if (v->size() > kMaxRecordGames) return fail("games: too many");
    for (std::size_t i = 0; i < v->size(); ++i) {
        const json& g = (*v)[i];
        const std::string at = "games[" + std::to_string(i) + "].";
        if (!g.is_object()) return fail(at.substr(0, at.size() - 1) + ": not an object");
        RecordedGame out;
        // Pairs a member's name with the int it fills, so the six counters share one check: a
        // whole number from 0 to the largest 32-bit int.
        struct Field {
            const char* name;
            int* into;
        };
        for (Field fld : {Field{"score", &out.score}, Field{"levels", &out.levels},
                          Field{"bossesDefeated", &out.bossesDefeated}, Field{"right", &out.right},
                          Field{"wrong", &out.wrong}, Field{"timeouts", &out.timeouts}}) {
            const json* x = Member(g, fld.name, json::value_t::number_integer, at, error);
            if (!x) return std::nullopt;
            if (!IntIn(*x, 0, 2147483647LL, n)) return fail(at + fld.name + ": out of range");
            *fld.into = static_cast<int>(n);
        }
        const json* lost = Member(g, "lost", json::value_t::boolean, at, error);
        if (!lost) return std::nullopt;
        out.lost = lost->get<bool>();
        const json* ends = Member(g, "bossEndings", json::value_t::array, at, error);
        if (!ends) return std::nullopt;
        for (const json& b : *ends) {
            if (!b.is_string()) return fail(at + "bossEndings: not a text");
            out.bossEndings.push_back(b.get<std::string>());
        }
        r.games.push_back(std::move(out));
    }
    return r;
}

}  // namespace pelko
