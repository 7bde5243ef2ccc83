/*
 * Collects the faults of the game's configuration, templates and question documents as lines of
 * text in one report. ValidateContent stops early only when the configuration cannot be loaded;
 * after other faults it goes on, so that one run shows as much as possible. Templates are
 * instantiated in a private engine to inspect their components. Local documents go through the
 * structure and rule checks, then the text fit, while the repeat and cue collectors gather texts
 * across subjects and give their results after the subject loop. The two document checks also work
 * alone, and skip the content limits when given no rules.
 */
#include "game/scene/ContentValidator.h"

#include "game/scene/ContentCues.h"
#include "game/scene/ContentRepeats.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "engine/anim/Armature.h"
#include "engine/audio/SoundLibrary.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/json/Json.h"
#include "engine/loc/Localization.h"
#include "engine/text/FontLibrary.h"
#include "game/characters/Boss.h"
#include "game/characters/CharacterTemplates.h"
#include "game/characters/PelkoController.h"
#include "game/characters/PlayableCharacters.h"
#include "game/core/Constants.h"
#include "game/core/GameData.h"
#include "game/scene/ContentTextFit.h"
#include "game/scene/MetaContentCheck.h"
#include "game/world/LevelContent.h"
#include "game/world/SceneryTemplates.h"
#include "game/world/ScrollingPart.h"

namespace pelko {
namespace {

// Counts the bytes that start a character and skips UTF-8 continuation bytes. A Georgian letter
// takes three bytes and counts as 1, so the length limits mean the same in every script.
std::size_t CodePoints(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::string Percent(double share) {
    return std::to_string(static_cast<int>(share * 100.0 + 0.5)) + " %";
}

// Returns the last whole character, which may be several bytes long, so a fault line can quote it
// without splitting it. The string must not be empty, since size() - 1 would wrap around.
std::string Utf8Last(const std::string& s) {
    std::size_t cut = s.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
    return s.substr(cut);
}

// Binary mode keeps the bytes as they are in the file. False means the file could not be opened,
// and `out` is then left unchanged; an empty file is a success with no text.
bool ReadText(const std::filesystem::path& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

// Instantiates templates in an engine of its own to look inside them.
class TemplateProbe {
public:
    // All three registrations are needed before Has or Make is used: a name from a set that was
    // not registered would be reported as a missing template.
    explicit TemplateProbe(const std::filesystem::path& assetsDir) {
        RegisterCharacterTemplates(engine_.Templates(), assetsDir / "rigs");
        RegisterPlayableCharacters(engine_.Templates(), assetsDir / "rigs");
        RegisterSceneryTemplates(engine_.Templates(), assetsDir / "scenery");
    }
    bool Has(const std::string& name) { return engine_.Templates().Contains(name); }
    eng::GameObject* Make(const std::string& name) {
        return engine_.GetScene().Instantiate(name, nullptr);
    }
    // Runs one step of the probe's engine. The validator calls it after a subject's templates have
    // been inspected, when no pointer from Make is used any more.
    void Clear() { engine_.Step(); }
    eng::Scene& scene() { return engine_.GetScene(); }

private:
    eng::Engine engine_;
};

// A missing armature or rig gives one fault and ends the check, since the lines after it read the
// rig. Otherwise each missing animation gets its own line, so a designer sees the whole list at
// once.
void RequireAnimations(const eng::Armature* arm, const std::vector<std::string_view>& names,
                       const std::string& where, std::vector<std::string>& faults) {
    if (!arm || !arm->rig()) {
        faults.push_back(where + ": has no skeleton");
        return;
    }
    for (std::string_view n : names)
        if (!arm->HasAnimation(n))
            faults.push_back(where + ": the rig \"" + arm->rig()->source +
                             "\" has no animation \"" + std::string(n) + "\"");
}

// What the boss's class plays on each of its skeletons, the speeds its sequences divide by, the
// templates it creates and the parts of its template it moves.
template <typename Probe>
void CheckBoss(const Boss& boss, const std::string& name, const std::string& where, Probe& probe,
               std::vector<std::string>& faults) {
    // The boss itself fills in what it depends on, so this function needs no knowledge of the
    // single boss classes. A need that DescribeNeeds leaves out is not checked here.
    BossNeeds needs;
    boss.DescribeNeeds(needs);
    for (const auto& s : needs.skeletons) {
        std::string at = where + " (" + name + "." + s.what + ")";
        RequireAnimations(s.armature, s.animations, at, faults);
    }
    // Written as a negated comparison so that NaN fails too; `value <= 0` would be false for NaN
    // and let it through. Infinity passes the first test and is caught by isfinite.
    for (const auto& speed : needs.speeds)
        if (!(speed.value > 0.0f) || !std::isfinite(speed.value))
            faults.push_back(where + " (" + name + "." + speed.what +
                             "): must be above 0 (a sequence divides by it), not " +
                             std::to_string(speed.value));
    for (const auto& t : needs.templates) {
        if (t.empty())
            faults.push_back(where + " (" + name + "): names no projectile template");
        else if (!probe.Has(t))
            faults.push_back(where + " (" + name + "): no template \"" + t + "\"");
    }
    for (const auto& part : needs.parts)
        if (!part.wired)
            faults.push_back(where + " (" + name + "." + part.what + "): is not in the template");
}

// Stream output keeps six significant digits and drops trailing zeros, so a width of 19.2 reads
// "19.2", where std::to_string would print "19.200001".
std::string Units(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// A subject's arenas of one boss alone: the boss must be one the subject draws, each arena a
// boss arena with a right edge, and none wider than the subject's own arenas, so that the boss
// never comes later than in them.
template <typename Probe, typename RequireTemplate>
void CheckBossArenas(const GameData::CategoryData& c, const std::string& at, Probe& probe,
                     RequireTemplate& requireTemplate, std::vector<std::string>& faults) {
    // The widest of the subject's own arenas sets the limit for the arenas below. It stays 0 when
    // none of them can be measured, and the width comparison is then left out. Names without a
    // template are skipped quietly, because the list check in ValidateContent reports them.
    float widest = 0.0f;
    for (const TemplateRef& t : c.BossMainPrefabs) {
        eng::GameObject* obj = probe.Has(t.name) ? probe.Make(t.name) : nullptr;
        if (auto* part = obj ? obj->GetComponent<ScrollingPart>() : nullptr)
            widest = std::max(widest, part->X_Lenght());
    }
    for (const auto& [bossName, arenas] : c.BossArenas) {
        const std::string& boss = bossName;  // a lambda may not capture a structured binding
        std::string bat = at + ".BossArenas." + boss;
        // An undrawn boss is a fault, but its arenas are still checked, so both kinds of mistake
        // show in one run.
        bool drawn = std::any_of(c.Bosses.begin(), c.Bosses.end(),
                                 [&boss](const TemplateRef& b) { return b.name == boss; });
        if (!drawn) faults.push_back(bat + ": \"" + boss + "\" is not one of the subject's Bosses");
        if (arenas.empty()) faults.push_back(bat + ": must not be empty");
        for (std::size_t i = 0; i < arenas.size(); ++i) {
            std::string iat = bat + "[" + std::to_string(i) + "]";
            const std::string& t = arenas[i].name;
            // requireTemplate has already recorded the fault when it returns false.
            if (!requireTemplate(iat, t)) continue;
            eng::GameObject* obj = probe.Make(t);
            auto* part = obj ? obj->GetComponent<ScrollingPart>() : nullptr;
            // The tests form one chain, so an arena gets at most one line, for the first thing
            // wrong. The order matters: the later tests read `part`, which the first one proves to
            // be there.
            if (!part) {
                faults.push_back(iat + ": \"" + t + "\" is not a scenery piece");
            } else if (!part->isBoss) {
                faults.push_back(iat + ": \"" + t + "\" is not marked as the boss arena");
            } else if (!part->rightEdge) {
                faults.push_back(iat + ": \"" + t + "\" has no right edge");
            } else if (widest > 0.0f && part->X_Lenght() > widest + 1e-4f) {
                faults.push_back(iat + ": \"" + t + "\" is " + Units(part->X_Lenght()) +
                                 " wide, wider than the subject's arenas (" + Units(widest) +
                                 "): its boss would come later");
            }
        }
    }
}

}  // namespace

namespace {

// The document as a JSON array of `items`; null (with the fault noted) when it is not one.
std::optional<eng::ordered_json> ReadArray(const std::string& text, const std::string& source,
                                           const std::string& items,
                                           std::vector<std::string>& faults) {
    eng::ordered_json doc;
    try {
        doc = eng::ParseJsonText(text, source);
    } catch (const std::exception& e) {
        // The exception's own text becomes the fault line, so it stands without a prefix from
        // here.
        faults.push_back(e.what());
        return std::nullopt;
    }
    if (!doc.is_array()) {
        faults.push_back(source + ": must be a JSON array of " + items);
        return std::nullopt;
    }
    return doc;
}

}  // namespace

// One set made from the defaults in the header, built on the first call and kept until the program
// ends, so callers may hold its address.
const ContentRules& ShippedContentRules() {
    static const ContentRules rules;
    return rules;
}

// Checks every entry on its own and carries on after a bad one. `count` is written only when the
// document is a JSON array; otherwise the caller's value stays, so it should be set beforehand.
std::vector<std::string> CheckStatementsDocument(const std::string& text, const std::string& source,
                                                 int* count, const ContentRules* rules) {
    std::vector<std::string> faults;
    std::optional<eng::ordered_json> read = ReadArray(text, source, "statements", faults);
    if (!read) return faults;
    const eng::ordered_json& doc = *read;
    if (doc.empty()) faults.push_back(source + ": has no statement");
    std::set<std::string> seen;
    int trueCount = 0;
    for (std::size_t i = 0; i < doc.size(); ++i) {
        std::string at = source + ": [" + std::to_string(i) + "]";
        if (!doc[i].is_string()) {
            faults.push_back(at + ": must be a string, not " + eng::DescribeJsonType(doc[i]));
            continue;
        }
        const std::string& q = doc[i].get_ref<const std::string&>();
        // The lines below read the byte before the last one and cut the last one off, so shorter
        // entries must leave the loop here.
        if (q.size() < 2) {
            faults.push_back(at + ": needs a statement and its answer character");
            continue;
        }
        std::string last = Utf8Last(q);
        if (last != "T" && last != "F")
            faults.push_back(at +
                             ": must end in its answer character, T (true) or F (false), "
                             "not \"" +
                             last + "\"");
        else if (q[q.size() - 2] == ' ')
            faults.push_back(at + ": a space stands before the answer character");
        // The key leaves out the final byte, which is the answer character when it is T or F. "Ice
        // is coldT" and "Ice is coldF" therefore count as the same statement, which catches a
        // statement given with both answers.
        if (!seen.insert(q.substr(0, q.size() - 1)).second)
            faults.push_back(at + ": the same statement comes twice");
        if (last == "T") ++trueCount;
        if (rules) {
            // One is taken off for the answer character, so a statement of 140 characters followed
            // by T has 141 code points and still passes a limit of 140.
            const std::size_t chars = CodePoints(q) - 1;
            if (chars > static_cast<std::size_t>(rules->maxStatementChars))
                faults.push_back(at + ": " + std::to_string(chars) + " characters, at most " +
                                 std::to_string(rules->maxStatementChars) + " fit the panel");
        }
    }
    // An empty document already has its fault, and leaving it out here also keeps the share below
    // from dividing by zero.
    if (rules && !doc.empty()) {
        const int n = static_cast<int>(doc.size());
        if (n < rules->minStatements)
            faults.push_back(source + ": " + std::to_string(n) + " statements, at least " +
                             std::to_string(rules->minStatements) + " are needed");
        // The share is taken over all entries, malformed ones included. With 160 entries and
        // limits of 0.35 and 0.65, 60 true ones give 0.375 and pass, while 50 give 0.3125 and are
        // reported as 31 %.
        const double share = static_cast<double>(trueCount) / n;
        if (share < rules->minTrueShare || share > rules->maxTrueShare)
            faults.push_back(source + ": " + std::to_string(trueCount) + " of " +
                             std::to_string(n) + " statements are true (" + Percent(share) +
                             "); keep between " + Percent(rules->minTrueShare) + " and " +
                             Percent(rules->maxTrueShare));
    }
    // Counts the entries of the array, including those reported as faulty.
    if (count) *count = static_cast<int>(doc.size());
    return faults;
}

// Works like the statements check, with `count` again written only for a JSON array. A fault in
// the question text does not stop the check of its answers.
std::vector<std::string> CheckBossDocument(const std::string& text, const std::string& source,
                                           int* count, const ContentRules* rules) {
    std::vector<std::string> faults;
    std::optional<eng::ordered_json> read = ReadArray(text, source, "boss questions", faults);
    if (!read) return faults;
    const eng::ordered_json& doc = *read;
    if (doc.empty()) faults.push_back(source + ": has no boss question");
    std::set<std::string> questions;
    for (std::size_t i = 0; i < doc.size(); ++i) {
        std::string at = source + ": [" + std::to_string(i) + "]";
        const eng::ordered_json& q = doc[i];
        if (!q.is_object()) {
            faults.push_back(at + ": must be an object with \"text\" and \"answers\"");
            continue;
        }
        // From here to the end of the loop body this name hides the `text` parameter, which is no
        // longer needed because the document is already parsed.
        auto text = q.find("text");
        if (text == q.end() || !text->is_string() || text->get<std::string>().empty()) {
            faults.push_back(at + ".text: must be a question text");
        } else {
            const std::string& t = text->get_ref<const std::string&>();
            // Compares whole texts byte for byte, so a difference in case or spacing makes two
            // questions distinct.
            if (!questions.insert(t).second)
                faults.push_back(at + ".text: the same question comes twice");
            if (rules && CodePoints(t) > static_cast<std::size_t>(rules->maxBossTextChars))
                faults.push_back(at + ".text: " + std::to_string(CodePoints(t)) +
                                 " characters, at most " + std::to_string(rules->maxBossTextChars) +
                                 " fit the panel");
        }
        auto answers = q.find("answers");
        if (answers == q.end() || !answers->is_array()) {
            faults.push_back(at + ".answers: must be an array of four answers");
            continue;
        }
        // No `continue` here: the answers that do exist are still checked, so a question with
        // three answers, one of them empty, gets both lines.
        if (answers->size() != 4)
            faults.push_back(at + ".answers: must hold four answers (the right one first), not " +
                             std::to_string(answers->size()));
        // Made anew for each question, so the same answer may serve several questions but not
        // appear twice in one.
        std::set<std::string> distinct;
        for (std::size_t a = 0; a < answers->size(); ++a) {
            const auto& v = (*answers)[a];
            if (!v.is_string() || v.get<std::string>().empty())
                faults.push_back(at + ".answers[" + std::to_string(a) + "]: must be a text");
            else if (!distinct.insert(v.get<std::string>()).second)
                faults.push_back(at + ".answers[" + std::to_string(a) + "]: the same answer twice");
            else if (rules && CodePoints(v.get_ref<const std::string&>()) >
                                  static_cast<std::size_t>(rules->maxAnswerChars))
                faults.push_back(at + ".answers[" + std::to_string(a) + "]: " +
                                 std::to_string(CodePoints(v.get_ref<const std::string&>())) +
                                 " characters, at most " + std::to_string(rules->maxAnswerChars) +
                                 " fit an answer slot");
        }
    }
    // An empty document is left out because it already has its own fault.
    if (rules && !doc.empty() && static_cast<int>(doc.size()) < rules->minBossQuestions)
        faults.push_back(source + ": " + std::to_string(doc.size()) + " boss questions, at least " +
                         std::to_string(rules->minBossQuestions) + " are needed");
    if (count) *count = static_cast<int>(doc.size());
    return faults;
}

// The steps share one fault list, and its order follows the order of the checks. The configuration
// comes first since nearly everything later reads it.
ContentReport ValidateContent(const std::filesystem::path& contentDir,
                              const std::filesystem::path& assetsDir) {
    ContentReport report;
    // A reference into the report, so whatever has been added is part of the result on the early
    // return as well.
    auto& faults = report.faults;
    const std::string where = "game_data.json";
    GameData data;
    try {
        data = GameData::Load(contentDir / "game_data.json");
    } catch (const std::exception& e) {
        faults.push_back(e.what());
        return report;
    }

    eng::Localization loc;
    std::vector<std::string> languages;
    try {
        loc.LoadFile(contentDir / "locale.json");
        // Assigned only after the file has loaded. If loading throws, the list stays empty and the
        // loops over languages do nothing, so no question document is checked in that run.
        languages = loc.Languages();
    } catch (const std::exception& e) {
        faults.push_back(e.what());
    }

    // Numbers the game divides by or counts down from.
    if (!(data.envMoveSpeed > 0.0f))
        faults.push_back(where +
                         ": envMoveSpeed: must be above 0 (the boss arrival divides by it)");
    // These comparisons are negated so that NaN counts as a fault. Zero is allowed here, unlike
    // for envMoveSpeed.
    if (!(data.roadMoveSpeed >= 0.0f) || !(data.cloudsMoveSpeed >= 0.0f))
        faults.push_back(where + ": roadMoveSpeed, cloudsMoveSpeed: must not be negative");
    if (data.questinTimerDuration <= 0 || data.bossQuestinTimerDuration <= 0)
        faults.push_back(where +
                         ": questinTimerDuration, bossQuestinTimerDuration: must be above 0");
    if (data.startHealthAmount <= 0)
        faults.push_back(where + ": startHealthAmount: must be above 0");
    if (!(data.bossArenaApproachDuration >= 0.0f))
        faults.push_back(where + ": bossArenaApproachDuration: must not be negative");
    if (!(data.bossArenaMaxSpeedScale >= 1.0f) || !std::isfinite(data.bossArenaMaxSpeedScale))
        faults.push_back(where + ": bossArenaMaxSpeedScale: must be 1 or more (1 never hurries)");

    // Values far outside what a game can use: the game saturates its sums, but a designer's
    // typo of a few extra digits should be caught here.
    struct Bound {
        const char* member;
        long long value;
        long long min;
        long long max;
    };
    // Both ends are allowed values. These limits come on top of the checks above, so a
    // startHealthAmount of 0 gives two lines, one from each, while 101 gives only the one from
    // this table.
    const Bound bounds[] = {
        {"startHealthAmount", data.startHealthAmount, 1, 100},
        {"coinPerRightAnswer", data.coinPerRightAnswer, 0, 1'000'000},
        {"extraHealthPrice", data.extraHealthPrice, 0, 1'000'000'000},
        {"questinTimerDuration", data.questinTimerDuration, 1, 600},
        {"bossQuestinTimerDuration", data.bossQuestinTimerDuration, 1, 600},
        {"maxTklarwiCount", data.maxTklarwiCount, 0, 1000},
        {"normalScoreData.minScoreForRightAnswer", data.normalScoreData.minScoreForRightAnswer, 0,
         1'000'000},
        {"normalScoreData.scorePenaltyPerWrongAnswer",
         data.normalScoreData.scorePenaltyPerWrongAnswer, 0, 1'000'000},
        {"bossScoreData.minScoreForRightAnswer", data.bossScoreData.minScoreForRightAnswer, 0,
         1'000'000},
        {"bossScoreData.scorePenaltyPerWrongAnswer", data.bossScoreData.scorePenaltyPerWrongAnswer,
         0, 1'000'000},
    };
    for (const Bound& b : bounds) {
        if (b.value < b.min || b.value > b.max)
            faults.push_back(where + ": " + b.member + ": " + std::to_string(b.value) +
                             " is outside " + std::to_string(b.min) + " to " +
                             std::to_string(b.max));
    }

    // Combo milestones.
    if (data.comboData.empty()) faults.push_back(where + ": comboData: must hold a milestone");
    auto fonts = eng::FontLibrary::Default();
    auto sounds = eng::SoundLibrary::Shared();
    // The map's key is the number of right answers that reaches the milestone. Font and sound are
    // optional: an empty name is accepted, and only a name that cannot be found is a fault.
    for (const auto& [count, entry] : data.comboData) {
        std::string at = where + ": comboData." + std::to_string(count);
        if (count <= 0) faults.push_back(at + ": a milestone counts right answers from 1");
        if (entry.ComboText.empty()) faults.push_back(at + ".ComboText: must not be empty");
        if (!entry.font.name.empty() && !fonts->HasChain(entry.font.name))
            faults.push_back(at + ".font: no font \"" + entry.font.name + "\"");
        if (!entry.Sound.name.empty() && !sounds->Find(entry.Sound.name))
            faults.push_back(at + ".Sound: no sound \"" + entry.Sound.name + "\"");
    }

    TemplateProbe probe(assetsDir);
    // Records the fault itself and returns whether the template can be made, so a caller only has
    // to skip the entry on false. An empty name and an unknown one get different lines.
    auto requireTemplate = [&](const std::string& at, const std::string& name) {
        if (name.empty()) {
            faults.push_back(at + ": names no template");
            return false;
        }
        if (!probe.Has(name)) {
            faults.push_back(at + ": no template \"" + name + "\"");
            return false;
        }
        return true;
    };
    if (requireTemplate(where + ": tklarwiPrefab", data.tklarwiPrefab.name)) {
    }

    // What the scenery pieces carry.
    for (const SceneryEntry& e : ReadSceneryManifests(assetsDir / "scenery").entries)
        for (std::size_t i = 0; i < e.props.size(); ++i)
            if (!probe.Has(e.props[i].templateName))
                faults.push_back(e.manifest + ": " + e.name + ".props[" + std::to_string(i) +
                                 "]: no template \"" + e.props[i].templateName + "\"");

    // The playable characters and their menu animation.
    const GameData::ShopItemDataTab* characters = data.shopItems.Find(shopTabsTypes::Character);
    // A missing tab and an empty one give the same fault. The next test is still needed, because
    // the pointer may be null.
    if (!characters || characters->TabData.empty())
        faults.push_back(where + ": shopItems.Character.TabData: must hold a playable character");
    if (characters) {
        for (std::size_t i = 0; i < characters->TabData.size(); ++i) {
            const auto& item = characters->TabData[i];
            std::string at = where + ": shopItems.Character.TabData[" + std::to_string(i) + "]";
            // An unknown template is skipped here, and a template without a PelkoController two
            // steps later, since the animation checks read that component's fields.
            if (!requireTemplate(at + ".prefab", item.prefab.name)) continue;
            eng::GameObject* hero = probe.Make(item.prefab.name);
            auto* pc = hero ? hero->GetComponent<PelkoController>() : nullptr;
            if (!pc) {
                faults.push_back(at + ".prefab: \"" + item.prefab.name + "\" is not a hero");
                continue;
            }
            RequireAnimations(
                pc->animator.Get(),
                {Constants::PelkoWalkAnim, Constants::PelkoDeathAnim,
                 Constants::PelkoHeadExplodeAnim, Constants::PelkoVictoryRunAnim,
                 Constants::PelkoHitDeathAnim, Constants::PelkoBombDeathAnim,
                 Constants::PelkoRunScaredAnim, Constants::PelkoRunToWalkAnim,
                 Constants::PelkoSitAnim, Constants::PelkoSitUpAnim, Constants::PelkoSitDownAnim},
                at + ".prefab", faults);
            RequireAnimations(
                pc->boomAnimator.Get(),
                {Constants::PelkoExplotionPreBoom, Constants::PelkoExplotionAfterBoom},
                at + ".prefab (explosion)", faults);
            // Asks for the animator first because a missing one was reported by RequireAnimations
            // above. An empty animation name is accepted.
            if (pc->animator && !item.MainMenuUIAnimName.empty() &&
                !pc->animator->HasAnimation(item.MainMenuUIAnimName))
                faults.push_back(at + ".MainMenuUIAnimName: the hero has no animation \"" +
                                 item.MainMenuUIAnimName + "\"");
        }
    }

    // The shop's records and the achievements.
    CheckShopRecords(data, languages, where, faults);
    CheckAchievementRecords(contentDir / "achievements.json", data, languages, faults);

    // The subjects.
    RepeatCheck repeats;
    // The configuration is read a second time, as plain JSON, because ReadCueFamilies works on the
    // parsed document. If that fails the map stays empty and no cue check is made.
    std::map<std::string, std::vector<CueFamily>> cueFamilies;
    {
        std::string configText;
        if (ReadText(contentDir / "game_data.json", configText)) {
            try {
                cueFamilies = ReadCueFamilies(eng::ParseJsonText(configText, where), where, faults);
            } catch (const std::exception&) {
                // GameData::Load has named the fault already.
            }
        }
    }
    // One collector for each language that has cue families. They live outside the subject loop,
    // as `repeats` does, since they gather texts from all subjects before giving a result.
    std::map<std::string, CueCheck> cues;
    for (const auto& [language, families] : cueFamilies) cues.emplace(language, families);
    // Goes through the subjects the game knows, not those the configuration holds, so a subject
    // that was left out is noticed.
    for (GameSubjectType subject : kAllGameSubjectTypes) {
        std::string name = ToString(subject);
        std::string at = where + ": categories." + name;
        const GameData::CategoryData* c = data.categories.Find(subject);
        if (!c) {
            faults.push_back(at + ": the subject is missing");
            continue;
        }
        report.subjects += 1;
        struct List {
            const char* member;
            const std::vector<TemplateRef>* refs;
        };
        // Pairs each list with its member name, so one loop can check all six and still print
        // exact paths.
        const List lists[] = {{"MainPrefabs", &c->MainPrefabs},
                              {"LevelPrefabs", &c->LevelPrefabs},
                              {"BossMainPrefabs", &c->BossMainPrefabs},
                              {"BossLevelPrefabs", &c->BossLevelPrefabs},
                              {"Bosses", &c->Bosses},
                              {"Backgrounds", &c->Backgrounds}};
        for (const List& l : lists) {
            std::string lat = at + "." + l.member;
            if (l.refs->empty()) faults.push_back(lat + ": must not be empty");
            for (std::size_t i = 0; i < l.refs->size(); ++i) {
                std::string iat = lat + "[" + std::to_string(i) + "]";
                const std::string& t = (*l.refs)[i].name;
                if (!requireTemplate(iat, t)) continue;
                // A std::string makes the comparisons below compare the characters; two `const
                // char*` would compare addresses.
                std::string member = l.member;
                // Bosses need the Boss component and what it asks for. Backgrounds only need an
                // existing template. The other four lists need a scrolling piece with a right
                // edge, and BossMainPrefabs must also be marked as a boss arena.
                if (member == "Bosses") {
                    eng::GameObject* obj = probe.Make(t);
                    Boss* boss = obj ? obj->GetComponent<Boss>() : nullptr;
                    if (!boss) {
                        faults.push_back(iat + ": \"" + t + "\" is not a boss");
                        continue;
                    }
                    CheckBoss(*boss, t, iat, probe, faults);
                } else if (member != "Backgrounds") {
                    eng::GameObject* obj = probe.Make(t);
                    auto* part = obj ? obj->GetComponent<ScrollingPart>() : nullptr;
                    if (!part)
                        faults.push_back(iat + ": \"" + t + "\" is not a scenery piece");
                    else if (member == "BossMainPrefabs" && !part->isBoss)
                        faults.push_back(iat + ": \"" + t + "\" is not marked as the boss arena");
                    else if (!part->rightEdge)
                        faults.push_back(iat + ": \"" + t + "\" has no right edge");
                }
            }
        }
        CheckBossArenas(*c, at, probe, requireTemplate, faults);
        // Comes after CheckBossArenas, the last step of a subject that looks inside templates.
        probe.Clear();

        // The documents of every language.
        for (const std::string& language : languages) {
            const GameData::JsonData* d = c->jsonData.Find(language);
            std::string jat = at + ".jsonData." + language;
            if (!d) {
                faults.push_back(jat + ": no document addresses for this language");
                continue;
            }
            struct Doc {
                const char* member;
                const std::string* url;
                bool boss;
            };
            for (const Doc& doc :
                 {Doc{"JsonURL", &d->JsonURL, false}, Doc{"BossJsonURL", &d->BossJsonURL, true}}) {
                std::string dat = jat + "." + doc.member;
                if (doc.url->empty()) {
                    faults.push_back(dat + ": must name a document");
                    continue;
                }
                // Such a document is not opened, and it does not count in report.documents or in
                // the question totals.
                if (doc.url->find("://") != std::string::npos) continue;  // on a server
                std::filesystem::path file = contentDir / *doc.url;
                std::string text;
                if (!ReadText(file, text)) {
                    faults.push_back(dat + ": cannot read \"" + file.string() + "\"");
                    continue;
                }
                report.documents += 1;
                // Must start at 0: the checks leave it alone when the document is not an array,
                // and the sum below would otherwise add a stray value.
                int n = 0;
                const ContentRules* rules = &ShippedContentRules();
                auto docFaults = doc.boss ? CheckBossDocument(text, *doc.url, &n, rules)
                                          : CheckStatementsDocument(text, *doc.url, &n, rules);
                (doc.boss ? report.bossQuestions : report.statements) += n;
                // Repeats are looked for in the Georgian documents only, so the warnings and
                // subject counts taken from `repeats` later describe that language alone.
                if (language == Constants::GeorgianLanguageName)  // written by hand
                    doc.boss ? repeats.AddBoss(name, *doc.url, text)
                             : repeats.AddStatements(name, *doc.url, text);
                // Languages without cue families have no collector and are passed over.
                if (auto cue = cues.find(language); cue != cues.end())
                    doc.boss ? cue->second.AddBoss(name, *doc.url, text)
                             : cue->second.AddStatements(name, *doc.url, text);
                faults.insert(faults.end(), docFaults.begin(), docFaults.end());
                // Uses the default scale, the largest text size. The text is parsed again there,
                // but a broken document gives no second fault.
                auto fitFaults = CheckTextFit(text, *doc.url, doc.boss);
                faults.insert(faults.end(), fitFaults.begin(), fitFaults.end());
            }
        }
    }
    // This assignment replaces the whole list, so it has to come before the cue warnings are
    // appended below.
    report.warnings = repeats.Warnings();
    // Follows the order of the locale table, not the alphabetical order of the map, so the tables
    // and warnings come out in the languages' own order.
    for (const std::string& language : languages) {
        auto cue = cues.find(language);
        if (cue == cues.end()) continue;
        auto table = cue->second.Table();
        report.cueTable.insert(report.cueTable.end(), table.begin(), table.end());
        auto warnings = cue->second.Warnings();
        report.warnings.insert(report.warnings.end(), warnings.begin(), warnings.end());
    }
    report.subjectCounts = repeats.Counts();
    // Appends to the same fault list, so it has to run before the report is returned.
    CheckProgressLevels(contentDir, assetsDir, faults);
    return report;
}

}  // namespace pelko
