/*
 * Turns the levels JSON into LevelData records and collects faults as lines of text. Read parses
 * the file; for each entry ReadLevel converts the members and CheckLevel tests the values against
 * the jump physics and the level's bounds. Both report through one Reader, which appends to the
 * caller's list, and a level is kept only if it added no fault. LoadLevels throws the first fault,
 * CheckLevelsFile returns the whole list, and CheckProgressLevels runs that check on a content
 * folder.
 */
#include "game/world/LevelContent.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>

#include "engine/json/Json.h"
#include "game/world/SceneryTemplates.h"

namespace pelko {
namespace {

using eng::ordered_json;

// Borrows the caller's fault list, which must outlive it. Number and Text leave `out` untouched
// when they fail, so the default already there survives.
struct Reader {
    std::string source;
    std::vector<std::string>* faults;

    void Fault(const std::string& path, const std::string& what) const {
        faults->push_back(source + ": " + path + ": " + what);
    }
    bool Number(const ordered_json& v, const std::string& path, float& out) const {
        if (!v.is_number()) {
            Fault(path, "expected a number, got " + eng::DescribeJsonType(v));
            return false;
        }
        double d = v.get<double>();
        if (!std::isfinite(d)) {
            Fault(path, "must be finite");
            return false;
        }
        out = static_cast<float>(d);
        return true;
    }
    bool Text(const ordered_json& v, const std::string& path, std::string& out) const {
        if (!v.is_string()) {
            Fault(path, "expected a string, got " + eng::DescribeJsonType(v));
            return false;
        }
        out = v.get<std::string>();
        return true;
    }
};

// Where nothing may stand: the run-up before the first hazard and the stretch at the finish.
constexpr float kRunUp = 6.0f;
constexpr float kRunOut = 3.0f;

// An absent member keeps its LevelData default without a fault. A malformed one is reported and
// reading goes on, so one pass can gather several faults.
LevelData ReadLevel(const ordered_json& j, const std::string& path, const Reader& r) {
    LevelData level;
    if (!j.is_object()) {
        r.Fault(path, "expected an object, got " + eng::DescribeJsonType(j));
        return level;
    }
    static const std::set<std::string> known = {"about", "scenery",   "speed",       "length",
                                                "gaps",  "obstacles", "checkpoints", "pickups"};
    // A misspelt member would otherwise silently leave the default in force. "about" is accepted
    // but not read.
    for (const auto& [k, v] : j.items())
        if (!known.contains(k)) r.Fault(path + "." + k, "unknown member");
    if (j.contains("scenery")) r.Text(j["scenery"], path + ".scenery", level.scenery);
    if (j.contains("speed")) r.Number(j["speed"], path + ".speed", level.speed);
    if (j.contains("length")) r.Number(j["length"], path + ".length", level.length);
    // Null means absent or of the wrong type, and only the second is a fault. Otherwise the
    // pointer leads into `j` and is valid as long as `j` is.
    auto array = [&](const char* name) -> const ordered_json* {
        if (!j.contains(name)) return nullptr;
        if (!j[name].is_array()) {
            r.Fault(path + "." + name, "expected an array, got " + eng::DescribeJsonType(j[name]));
            return nullptr;
        }
        return &j[name];
    };
    if (const auto* gaps = array("gaps"))
        for (std::size_t i = 0; i < gaps->size(); ++i) {
            std::string p = path + ".gaps[" + std::to_string(i) + "]";
            const auto& g = (*gaps)[i];
            glm::vec2 v{0.0f};
            if (!g.is_array() || g.size() != 2) {
                r.Fault(p, "expected [start, end]");
                continue;
            }
            // The && stops at a bad start, so the end of that pair is then not examined.
            if (r.Number(g[0], p + "[0]", v.x) && r.Number(g[1], p + "[1]", v.y))
                level.gaps.push_back(v);
        }
    if (const auto* obs = array("obstacles"))
        for (std::size_t i = 0; i < obs->size(); ++i) {
            std::string p = path + ".obstacles[" + std::to_string(i) + "]";
            const auto& o = (*obs)[i];
            LevelObstacle ob;
            if (!o.is_object()) {
                r.Fault(p, "expected an object, got " + eng::DescribeJsonType(o));
                continue;
            }
            bool ok = o.contains("x") && r.Number(o["x"], p + ".x", ob.x);
            if (!o.contains("x")) r.Fault(p + ".x", "missing");
            // `ok` stands last so that Text still runs, and can report a bad type, when x has
            // already failed.
            ok = o.contains("type") && r.Text(o["type"], p + ".type", ob.type) && ok;
            if (!o.contains("type")) r.Fault(p + ".type", "missing");
            if (ok) level.obstacles.push_back(ob);
        }
    if (const auto* cps = array("checkpoints"))
        for (std::size_t i = 0; i < cps->size(); ++i) {
            float x = 0.0f;
            if (r.Number((*cps)[i], path + ".checkpoints[" + std::to_string(i) + "]", x))
                level.checkpoints.push_back(x);
        }
    if (const auto* ps = array("pickups"))
        for (std::size_t i = 0; i < ps->size(); ++i) {
            std::string p = path + ".pickups[" + std::to_string(i) + "]";
            const auto& o = (*ps)[i];
            LevelPickup pu;
            if (!o.is_object()) {
                r.Fault(p, "expected an object, got " + eng::DescribeJsonType(o));
                continue;
            }
            bool ok = o.contains("x") && r.Number(o["x"], p + ".x", pu.x);
            if (!o.contains("x")) r.Fault(p + ".x", "missing");
            // y is optional and stays 0 when absent; when present it must be a number for the
            // pick-up to be kept.
            if (o.contains("y")) ok = r.Number(o["y"], p + ".y", pu.y) && ok;
            ok = o.contains("type") && r.Text(o["type"], p + ".type", pu.type) && ok;
            if (!o.contains("type")) r.Fault(p + ".type", "missing");
            if (ok) level.pickups.push_back(pu);
        }
    return level;
}

// The rules that keep a level playable; faults go to `r`.
void CheckLevel(const LevelData& l, const std::string& path, const Reader& r,
                const std::vector<std::string>& sceneryNames) {
    if (!sceneryNames.empty()) {
        // Scenery "Istoria" needs both "Istoria_Level_0" and "Istoria_Background_0"; each missing
        // one is its own fault.
        for (const std::string& t : {l.scenery + "_Level_0", l.scenery + "_Background_0"})
            if (std::find(sceneryNames.begin(), sceneryNames.end(), t) == sceneryNames.end())
                r.Fault(path + ".scenery", "no scenery template '" + t + "'");
    }
    // The negated range also refuses NaN, for which every comparison is false.
    if (!(l.speed >= 1.0f && l.speed <= 12.0f)) r.Fault(path + ".speed", "must be 1 to 12");
    if (!(l.length >= 20.0f && l.length <= 2000.0f))
        r.Fault(path + ".length", "must be 20 to 2000");
    // A length of 60 allows gaps and obstacles from x = 6 to x = 57, both ends included.
    const float lo = kRunUp, hi = l.length - kRunOut;
    auto inside = [&](float x) { return x >= lo && x <= hi; };
    // A pit no jump clears is a level nobody finishes.
    const float maxGap = JumpPhysics::Airtime() * l.speed * 0.8f - 0.6f;
    // Lies far below any start that passes the bounds test, so the first gap cannot fail the order
    // test.
    float lastEnd = -1e9f;
    for (std::size_t i = 0; i < l.gaps.size(); ++i) {
        std::string p = path + ".gaps[" + std::to_string(i) + "]";
        glm::vec2 g = l.gaps[i];
        if (!(g.x < g.y)) r.Fault(p, "start must be before end");
        if (!inside(g.x) || !inside(g.y))
            r.Fault(p, "must lie between " + std::to_string(static_cast<int>(lo)) +
                           " and length - " + std::to_string(static_cast<int>(kRunOut)));
        // Airtime is 2 * 8.5 / 23.544, about 0.72 s. At speed 4 that carries 2.89 units, and the
        // limit is 2.89 * 0.8 - 0.6, about 1.71. At speed 1 the limit is just below zero, so no
        // gap passes.
        if (g.y - g.x > maxGap) r.Fault(p, "too wide to jump at this speed");
        // Equality fails too: [24, 25] followed by [25, 26] would join into one pit wider than the
        // width test saw.
        if (g.x <= lastEnd) r.Fault(p, "must come after the previous gap");
        lastEnd = g.y;
    }
    // Tests whether the span around x overlaps a gap. With a gap from 24 to 25.5, a crate (half
    // width 0.4) at 23.7 reaches 24.1 and fails, while one at 23.5 ends at 23.9 and passes.
    auto inGap = [&](float x, float halfWidth) {
        for (glm::vec2 g : l.gaps)
            if (x + halfWidth > g.x && x - halfWidth < g.y) return true;
        return false;
    };
    for (std::size_t i = 0; i < l.obstacles.size(); ++i) {
        std::string p = path + ".obstacles[" + std::to_string(i) + "]";
        const LevelObstacle& o = l.obstacles[i];
        glm::vec2 size = ObstacleSize(o.type);
        // ObstacleSize gives zero for an unknown type, and the gap test below then treats the
        // obstacle as a point.
        if (size.x <= 0.0f) r.Fault(p + ".type", "unknown obstacle '" + o.type + "'");
        if (!inside(o.x)) r.Fault(p + ".x", "must lie inside the level, clear of start and finish");
        if (inGap(o.x, size.x * 0.5f)) r.Fault(p + ".x", "stands over a gap");
    }
    // Starting at 0 and comparing with <= makes checkpoints strictly ascending, so duplicates
    // fail. They may use the whole run, not just the narrower range for hazards.
    float last = 0.0f;
    for (std::size_t i = 0; i < l.checkpoints.size(); ++i) {
        std::string p = path + ".checkpoints[" + std::to_string(i) + "]";
        float x = l.checkpoints[i];
        if (!(x > 0.0f && x < l.length)) r.Fault(p, "must lie between the start and the finish");
        if (x <= last) r.Fault(p, "checkpoints must ascend");
        last = x;
    }
    // A new pick-up type must be added here, or levels that use it are refused.
    static const std::set<std::string> pickupTypes = {"coin", "slowmo", "shield"};
    for (std::size_t i = 0; i < l.pickups.size(); ++i) {
        std::string p = path + ".pickups[" + std::to_string(i) + "]";
        const LevelPickup& pu = l.pickups[i];
        if (!pickupTypes.contains(pu.type))
            r.Fault(p + ".type", "unknown pick-up '" + pu.type + "'");
        if (!(pu.x > 0.0f && pu.x < l.length)) r.Fault(p + ".x", "must lie inside the level");
        // Jump height is 8.5 * 8.5 / (2 * 23.544), about 1.53, so y may go up to about 2.73.
        if (!(pu.y >= 0.0f && pu.y <= JumpPhysics::Height() + 1.2f))
            r.Fault(p + ".y", "out of the runner's reach");
    }
}

std::vector<LevelData> Read(const std::filesystem::path& file, std::vector<std::string>& faults,
                            const std::vector<std::string>& sceneryNames, bool check) {
    const std::string source = file.filename().string();
    Reader r{source, &faults};
    std::vector<LevelData> out;
    ordered_json doc;
    try {
        doc = eng::ParseJsonFile(file, source);
    } catch (const std::exception& e) {
        // A parse failure becomes an ordinary fault line with an empty result, so callers need
        // only look at the list.
        faults.push_back(e.what());
        return out;
    }
    if (!doc.is_object() || !doc.contains("levels") || !doc["levels"].is_array()) {
        r.Fault("levels", "expected an array of levels");
        return out;
    }
    const auto& levels = doc["levels"];
    if (levels.empty()) r.Fault("levels", "needs at least one level");
    for (std::size_t i = 0; i < levels.size(); ++i) {
        std::string path = "levels[" + std::to_string(i) + "]";
        // The list may already hold faults of earlier levels; comparing its size before and after
        // shows whether this level added one.
        std::size_t before = faults.size();
        LevelData l = ReadLevel(levels[i], path, r);
        if (check) CheckLevel(l, path, r, sceneryNames);
        // Faulty levels are left out, so an index in `out` can be lower than the index in the
        // file.
        if (faults.size() == before) out.push_back(std::move(l));
    }
    return out;
}

}  // namespace

// CheckLevel also uses this as the list of valid types: one without a positive width is refused,
// so a new obstacle needs a line here.
glm::vec2 ObstacleSize(const std::string& type) {
    if (type == "crate") return {0.8f, 0.8f};
    if (type == "spikes") return {1.2f, 0.45f};
    if (type == "barrier") return {0.35f, 1.25f};
    return {0.0f, 0.0f};
}

std::vector<LevelData> LoadLevels(const std::filesystem::path& file) {
    std::vector<std::string> faults;
    // No scenery names are passed, so a missing template is not noticed on this path.
    std::vector<LevelData> levels = Read(file, faults, {}, true);
    if (!faults.empty()) throw std::runtime_error(faults.front());
    return levels;
}

std::vector<std::string> CheckLevelsFile(const std::filesystem::path& file,
                                         const std::vector<std::string>& sceneryNames) {
    std::vector<std::string> faults;
    Read(file, faults, sceneryNames, true);
    return faults;
}

void CheckProgressLevels(const std::filesystem::path& contentDir,
                         const std::filesystem::path& assetsDir, std::vector<std::string>& faults) {
    const std::filesystem::path file = contentDir / "levels" / "levels.json";
    std::error_code ec;
    // The error-code form returns false instead of throwing, so a path that cannot be examined
    // counts as no file.
    if (!std::filesystem::exists(file, ec)) return;
    for (std::string& f : CheckLevelsFile(file, SceneryTemplateNames(assetsDir / "scenery")))
        faults.push_back("levels/" + f);
}

}  // namespace pelko
