#pragma once
// The scenery art as object templates: every entry of assets/scenery/manifest_a.json and
// manifest_b.json ({"<TemplateName>": {"rig", "kind", "width", "isBoss", "bossStand"}}) becomes
// a template with its rig. Strip pieces (environment, road, cloud) carry a ScrollingPart with
// edge markers at -width/2 and +width/2; backgrounds a Parallax; the news sign a NewsController.
#include <filesystem>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Scene.h"

namespace pelko {

inline constexpr const char* kSceneryManifests[] = {"manifest_a.json", "manifest_b.json"};

// Draw order of the scenery kinds (lower is further back).
inline constexpr int kBackgroundSortingLayer = -20;
inline constexpr int kCloudSortingLayer = -15;
inline constexpr int kEnvironmentSortingLayer = -10;
inline constexpr int kRoadSortingLayer = -5;

enum class SceneryKind { Environment, Road, Cloud, Background, News };

// An object template placed inside a piece ("props": [{"template": "Lari", "at": [x, y]}]): the
// coins of the road, the particles and haze of an arena.
struct SceneryProp {
    std::string templateName;
    glm::vec2 at{0.0f};
};

struct SceneryEntry {
    std::string name;           // the template name
    std::filesystem::path rig;  // absolute (resolved against the scenery folder)
    SceneryKind kind = SceneryKind::Environment;
    float width = 0.0f;
    bool isBoss = false;
    glm::vec2 bossStand{0.0f};
    std::vector<SceneryProp> props;
    std::string manifest;  // the file it came from, for messages
};

struct SceneryManifestResult {
    std::vector<SceneryEntry> entries;  // manifest order, then file order
    // One line per fault: "<file>: <entry>: what is wrong".
    std::vector<std::string> errors;
};

// Reads both manifests; a missing or bad file or entry is reported and skipped, the rest count.
// Rig files are not opened here.
SceneryManifestResult ReadSceneryManifests(const std::filesystem::path& sceneryDir);

// The template names the manifests declare (for validation).
std::vector<std::string> SceneryTemplateNames(const std::filesystem::path& sceneryDir);

// Registers one template per good entry whose rig loads; every fault is logged as an error
// naming the file and the entry; the rest still registers.
void RegisterSceneryTemplates(eng::TemplateLibrary& lib, const std::filesystem::path& sceneryDir);

}  // namespace pelko
