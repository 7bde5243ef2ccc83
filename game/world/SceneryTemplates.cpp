/*
 * Turns the scenery manifests into object templates in two stages. Reading checks every JSON entry
 * and collects good entries and fault texts side by side, so a bad entry costs only itself.
 * Registering wraps each good entry whose rig file exists in a template that holds a copy of the
 * entry and a lazy rig. Build runs later, when that template is instantiated: it adds the
 * armature, the components for the entry's kind and then the props, which are templates
 * themselves. Build does not check the entry again, so a new manifest field needs its checks in
 * ReadEntry.
 */
#include "game/world/SceneryTemplates.h"

#include <cmath>
#include <fstream>
#include <memory>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/anim/Armature.h"
#include "engine/anim/LazyRig.h"
#include "engine/anim/RigData.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "game/core/Constants.h"
#include "game/world/NewsController.h"
#include "game/world/Parallax.h"
#include "game/world/ScrollingPart.h"

namespace pelko {

namespace {

// The match is case-sensitive, and `out` keeps its old value when no name fits.
bool KindByName(const std::string& name, SceneryKind& out) {
    static constexpr std::pair<const char*, SceneryKind> kKinds[] = {
        {"environment", SceneryKind::Environment},
        {"road", SceneryKind::Road},
        {"cloud", SceneryKind::Cloud},
        {"background", SceneryKind::Background},
        {"news", SceneryKind::News}};
    for (const auto& [n, k] : kKinds) {
        if (name == n) {
            out = k;
            return true;
        }
    }
    return false;
}

// Fills `e` from one manifest entry; the text of the first fault otherwise.
std::string ReadEntry(const nlohmann::ordered_json& v, const std::filesystem::path& dir,
                      SceneryEntry& e) {
    if (!v.is_object()) return "not an object";
    auto rig = v.find("rig");
    if (rig == v.end() || !rig->is_string() || rig->get<std::string>().empty())
        return "\"rig\" must be a file name";
    const std::filesystem::path rel = rig->get<std::string>();
    // The path is normalized before the test, so detours are judged by where they end: "a/../b"
    // becomes "b" and passes, "a/../../b" becomes "../b" and is refused.
    if (rel.is_absolute() || rel.lexically_normal().string().starts_with(".."))
        return "\"rig\" must stay inside the scenery folder";
    e.rig = dir / rel;

    auto kind = v.find("kind");
    // KindByName is reached only once the value is known to be a string; on success it has already
    // filled e.kind.
    if (kind == v.end() || !kind->is_string() || !KindByName(kind->get<std::string>(), e.kind))
        return "\"kind\" must be environment, road, cloud, background or news";

    auto width = v.find("width");
    // Required for every kind, although Build uses the width only for strip pieces.
    if (width == v.end() || !width->is_number()) return "\"width\" must be a number";
    e.width = width->get<float>();
    // The check comes after the conversion to float, so a JSON number too big for a float is
    // refused too.
    if (!std::isfinite(e.width) || e.width <= 0.0f) return "\"width\" must be above 0";

    // From here on the fields are optional: a missing key or an explicit null leaves the default
    // of SceneryEntry in place.
    if (auto b = v.find("isBoss"); b != v.end() && !b->is_null()) {
        if (!b->is_boolean()) return "\"isBoss\" must be true or false";
        e.isBoss = b->get<bool>();
    }
    if (auto s = v.find("bossStand"); s != v.end() && !s->is_null()) {
        if (!s->is_array() || s->size() != 2 || !(*s)[0].is_number() || !(*s)[1].is_number())
            return "\"bossStand\" must be [x, y]";
        e.bossStand = {(*s)[0].get<float>(), (*s)[1].get<float>()};
        if (!std::isfinite(e.bossStand.x) || !std::isfinite(e.bossStand.y))
            return "\"bossStand\" must be finite";
    }
    if (auto props = v.find("props"); props != v.end() && !props->is_null()) {
        if (!props->is_array()) return "\"props\" must be a list";
        for (std::size_t i = 0; i < props->size(); ++i) {
            const auto& pv = (*props)[i];
            std::string at = "\"props\"[" + std::to_string(i) + "]";
            // A prop that is not an object takes the end iterator, so the next test covers both a
            // wrong type and a missing key.
            auto t = pv.is_object() ? pv.find("template") : pv.end();
            if (t == pv.end() || !t->is_string() || t->get<std::string>().empty())
                return at + " must name a template";
            auto pos = pv.find("at");
            if (pos == pv.end() || !pos->is_array() || pos->size() != 2 || !(*pos)[0].is_number() ||
                !(*pos)[1].is_number())
                return at + ".at must be [x, y]";
            SceneryProp prop{t->get<std::string>(),
                             {(*pos)[0].get<float>(), (*pos)[1].get<float>()}};
            if (!std::isfinite(prop.at.x) || !std::isfinite(prop.at.y))
                return at + ".at must be finite";
            // Props collect in `e` as they pass. If a later one fails, the caller drops the whole
            // entry, so no piece is built with half its props.
            e.props.push_back(std::move(prop));
        }
    }
    return {};
}

// News gets 0, which puts the sign in front of the four negative scenery layers.
int SortingLayerOf(SceneryKind kind) {
    switch (kind) {
        case SceneryKind::Background:
            return kBackgroundSortingLayer;
        case SceneryKind::Cloud:
            return kCloudSortingLayer;
        case SceneryKind::Environment:
            return kEnvironmentSortingLayer;
        case SceneryKind::Road:
            return kRoadSortingLayer;
        case SceneryKind::News:
            return 0;
    }
    return 0;
}

// Adds the armature first because the news controller is given a pointer to it, and the props
// last, once the piece itself is complete.
void Build(eng::GameObject& root, const SceneryEntry& e,
           const std::shared_ptr<const eng::RigData>& rig) {
    auto* art = root.AddComponent<eng::Armature>(rig);
    art->sortingLayer = SortingLayerOf(e.kind);
    // Idle is optional: a rig without it is left with no animation started.
    if (art->HasAnimation("idle")) art->Play("idle", 0);

    switch (e.kind) {
        case SceneryKind::Environment:
        case SceneryKind::Road:
        case SceneryKind::Cloud: {
            auto* part = root.AddComponent<ScrollingPart>();
            eng::GameObject* left = root.AddChild("leftEdge");
            // The markers are children, so they travel with the piece and their world x can be
            // read at any time. A width of 12 puts them at local x -6 and +6, with the root
            // midway.
            left->transform().SetLocalPosition({-e.width * 0.5f, 0.0f, 0.0f});
            eng::GameObject* right = root.AddChild("rightEdge");
            right->transform().SetLocalPosition({e.width * 0.5f, 0.0f, 0.0f});
            part->leftEdge = left;
            part->rightEdge = right;
            part->isBoss = e.isBoss;
            // Other pieces leave bossParent empty; a bossStand given without isBoss is checked on
            // reading but has no effect.
            if (e.isBoss) {
                eng::GameObject* stand = root.AddChild("bossParent");
                stand->transform().SetLocalPosition({e.bossStand.x, e.bossStand.y, 0.0f});
                part->bossParent = stand;
            }
            break;
        }
        case SceneryKind::Background:
            root.AddComponent<Parallax>();
            break;
        case SceneryKind::News: {
            auto* news = root.AddComponent<NewsController>();
            news->spr = art;
            // It slides with the road it stands by.
            news->MoveSpeed = 3.0f;
            // Its meeting with the hero opens the next question.
            auto* box = root.AddComponent<eng::BoxCollider2D>(glm::vec2(0.6f, 2.0f));
            box->SetOffset({0.0f, 1.0f});
            box->SetIsTrigger(true);
            break;
        }
    }
    // Props ride with their piece; an unknown template is logged by Instantiate.
    for (const SceneryProp& prop : e.props) {
        // Looked up by name at build time, so a prop's template may be registered after the piece
        // that uses it. The position is relative to the piece and is set once the parent is known.
        if (eng::GameObject* obj = root.scene().Instantiate(prop.templateName, &root))
            obj->transform().SetLocalPosition({prop.at.x, prop.at.y, 0.0f});
    }
}

}  // namespace

// Goes on after every fault and never throws for bad JSON syntax, so a caller has to look at
// `errors` to learn that something was left out.
SceneryManifestResult ReadSceneryManifests(const std::filesystem::path& sceneryDir) {
    SceneryManifestResult out;
    for (const char* file : kSceneryManifests) {
        const std::filesystem::path path = sceneryDir / file;
        std::ifstream in(path);
        if (!in) {
            out.errors.push_back(path.string() + ": cannot be read");
            continue;
        }
        nlohmann::ordered_json doc;
        // The parser reports bad syntax by exception; it is caught per file so that the other
        // manifest is still read.
        try {
            doc = nlohmann::ordered_json::parse(in);
        } catch (const nlohmann::json::exception& ex) {
            out.errors.push_back(path.string() + ": not valid JSON: " + ex.what());
            continue;
        }
        if (!doc.is_object()) {
            out.errors.push_back(path.string() + ": must be an object of templates");
            continue;
        }
        for (const auto& [name, value] : doc.items()) {
            SceneryEntry e;
            e.name = name;
            e.manifest = path.string();
            if (name.empty()) {
                out.errors.push_back(path.string() + ": an entry has an empty name");
                continue;
            }
            // An empty string means success. On a fault `e` may be partly filled, and it is thrown
            // away here.
            if (std::string why = ReadEntry(value, sceneryDir, e); !why.empty()) {
                out.errors.push_back(path.string() + ": " + name + ": " + why);
                continue;
            }
            // Looks through the good entries of both manifests, so the first good declaration
            // wins. A name whose earlier entry was faulty was not stored and may be declared
            // again.
            bool duplicate = false;
            for (const auto& other : out.entries) duplicate = duplicate || other.name == name;
            if (duplicate) {
                out.errors.push_back(path.string() + ": " + name + ": declared twice");
                continue;
            }
            out.entries.push_back(std::move(e));
        }
    }
    return out;
}

// Drops the fault texts and does not look for rig files, so it can list a name that
// RegisterSceneryTemplates skips.
std::vector<std::string> SceneryTemplateNames(const std::filesystem::path& sceneryDir) {
    std::vector<std::string> names;
    // The loop's reference to the member keeps the whole temporary result alive, which is why the
    // names can be moved out of it.
    for (auto& e : ReadSceneryManifests(sceneryDir).entries) names.push_back(std::move(e.name));
    return names;
}

void RegisterSceneryTemplates(eng::TemplateLibrary& lib, const std::filesystem::path& sceneryDir) {
    SceneryManifestResult manifest = ReadSceneryManifests(sceneryDir);
    for (const std::string& error : manifest.errors) eng::Log::Error("Scenery: " + error);
    for (SceneryEntry& e : manifest.entries) {
        // Read when the strip first shows a piece of it: a level shows one subject's scenery.
        std::error_code ec;
        // With the error code this overload does not throw; a path that cannot be queried counts
        // as a missing file.
        if (!std::filesystem::is_regular_file(e.rig, ec)) {
            eng::Log::Error("Scenery: " + e.manifest + ": " + e.name + ": rig " + e.rig.string() +
                            ": no such file");
            continue;
        }
        // The callback owns copies of the strings because it can be called long after `manifest`
        // and its entries are gone.
        eng::LazyRig rig(e.rig, [manifest = e.manifest, name = e.name,
                                 file = e.rig.string()](const std::string& what) {
            eng::Log::Error("Scenery: " + manifest + ": " + name + ": rig " + file + ": " + what);
        });
        eng::Template t;
        t.name = e.name;
        if (e.kind == SceneryKind::News) t.tag = Constants::MessageTag;
        // The entry is copied for the same reason. Get is called inside the build function, so
        // registering does not ask for the rig's data.
        t.build = [entry = e, rig](eng::GameObject& root) { Build(root, entry, rig.Get()); };
        lib.Register(std::move(t));
    }
}

}  // namespace pelko
