// Contact sheet of a rig for artists: every animation (or one) as a row of poses, rendered with
// the game's own renderer into a PNG.
//
//   pelko_rigview assets/rigs/pelko.json /tmp/pelko.png [--anim walk] [--frames 5]
//                 [--bg "#88ccee"] [--rows-per-sheet 8]
//
// With no animation named, the setup pose comes first, then each animation by name.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/anim/Armature.h"
#include "engine/anim/RigData.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Letterbox.h"
#include "engine/render/RenderSystem.h"
#include "engine/text/TextRenderer.h"

namespace {

// Works on corners, since widths cannot be merged directly: {0, 0, 2, 2} and {1, -1, 3, 1} span 0
// to 4 and -1 to 2, giving {0, -1, 4, 3}.
eng::Rect Union(const eng::Rect& a, const eng::Rect& b) {
    float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    float x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

eng::Color ParseHex(const std::string& s) {
    unsigned r = 0x88, g = 0xcc, b = 0xee;
    // Text of another length or without '#' keeps the default colour.
    if (s.size() == 7 && s[0] == '#') std::sscanf(s.c_str() + 1, "%02x%02x%02x", &r, &g, &b);
    return eng::Color{r / 255.0f, g / 255.0f, b / 255.0f, 1.0f};
}

// Exit code 2 marks a bad command line; failures in loading or rendering return 1.
int Usage() {
    std::fprintf(stderr,
                 "usage: pelko_rigview RIG.json OUT.png [--anim NAME] [--frames N] "
                 "[--bg #rrggbb] [--skins SKINS.json --skin NAME]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    std::string rigPath = argv[1], outPath = argv[2], only, bg = "#88ccee", skinsPath, skin;
    // The option is clamped to 1 to 12, and text that is not a number becomes 0 in atoi and so 1.
    // An option given last, without its value, ends in Usage.
    int frames = 5;
    for (int i = 3; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--anim" && i + 1 < argc)
            only = argv[++i];
        else if (a == "--frames" && i + 1 < argc)
            frames = std::clamp(std::atoi(argv[++i]), 1, 12);
        else if (a == "--bg" && i + 1 < argc)
            bg = argv[++i];
        else if (a == "--skins" && i + 1 < argc)
            skinsPath = argv[++i];
        else if (a == "--skin" && i + 1 < argc)
            skin = argv[++i];
        else
            return Usage();
    }
    std::shared_ptr<const eng::RigData> rig;
    try {
        rig = skinsPath.empty() ? eng::RigData::Load(rigPath)
                                : eng::RigData::LoadWithSkins(rigPath, skinsPath);
        // Checked once here, so a mistyped skin name stops the run before anything is drawn.
        if (!skin.empty() && !rig->FindSkin(skin)) {
            std::fprintf(stderr, "no skin \"%s\"\n", skin.c_str());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    const eng::RigData& data = *rig;

    struct Row {
        std::string name;  // "" the setup pose
        float duration = 0;
    };
    std::vector<Row> rows;
    // The setup row has to come first: the probe below calls no ShowPose for it, so after any
    // animation it would measure that animation's last pose instead.
    if (only.empty()) rows.push_back({"", 0});
    for (const auto& [name, anim] : data.animations) {
        if (only.empty() || name == only) rows.push_back({name, anim.duration});
    }
    // Only a name given with --anim that matches nothing leads here, as the setup row is present
    // otherwise.
    if (rows.empty()) {
        std::fprintf(stderr, "no animation \"%s\" in %s\n", only.c_str(), rigPath.c_str());
        return 1;
    }

    eng::Engine engine;
    eng::RenderOptions o;
    o.headless = true;
    o.drawEveryFrame = false;
    o.clearColor = ParseHex(bg);
    auto& rs = engine.EmplaceSystem<eng::RenderSystem>(o);
    eng::Scene& scene = engine.GetScene();
    eng::GameObject* cam = scene.CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform().SetPosition({0, 0, -10});
    auto* camera = cam->AddComponent<eng::Camera>();

    // Bounds of the rig over every pose shown, so all cells share one scale.
    eng::GameObject* probe = scene.CreateObject("probe");
    auto* probeArm = probe->AddComponent<eng::Armature>(rig);
    probeArm->SetSkin(skin);
    eng::Rect box{};
    bool haveBox = false;
    for (const Row& row : rows) {
        // Times are spread from start to end inclusive: 5 frames of a 2 second animation show 0,
        // 0.5, 1, 1.5 and 2. With a single frame the divisor is held at 1 and time 0 is shown.
        for (int f = 0; f < frames; ++f) {
            if (!row.name.empty())
                probeArm->ShowPose(row.name, row.duration * f / std::max(1, frames - 1));
            if (auto b = probeArm->LocalBounds()) {
                // The first bounds replace the empty box, because a union with it would pull in
                // the origin.
                box = haveBox ? Union(box, *b) : *b;
                haveBox = true;
            }
        }
    }
    // Gone before the step that renders, so it does not appear on the sheet.
    scene.Destroy(probe);
    // A rig with no bounds in any pose still gets a usable 2 by 2 box around the origin.
    if (!haveBox) box = eng::Rect{-1, -1, 2, 2};

    const int cols = frames;
    const int nrows = static_cast<int>(rows.size());
    const float labelH = 16.0f;
    const float cellW = static_cast<float>(eng::kLogicalWidth) / cols;
    const float cellH = (static_cast<float>(eng::kLogicalHeight)) / nrows;
    // World units: 1 unit = 1 logical pixel through a camera of half-height 480.
    camera->orthographicSize = eng::kLogicalHeight / 2.0f;
    // The tighter of width and height decides, after 8 pixels of side margin and room for the
    // label plus 6. The lower limit on the box size avoids a division by zero for a flat rig.
    const float scale = std::min((cellW - 8) / std::max(box.w, 1e-3f),
                                 (cellH - labelH - 6) / std::max(box.h, 1e-3f));
    for (int r = 0; r < nrows; ++r) {
        for (int c = 0; c < cols; ++c) {
            // World coordinates are centred with y upwards. With 4 rows on a height of 960, cellH
            // is 240, so row 0 has its top at 480 - 16 = 464 and its centre at 464 - 112 = 352.
            float cx = -eng::kLogicalWidth / 2.0f + cellW * (c + 0.5f);
            float top = eng::kLogicalHeight / 2.0f - cellH * r - labelH;
            float cy = top - (cellH - labelH) * 0.5f;
            eng::GameObject* obj = scene.CreateObject("pose");
            // Puts the centre of the shared box, not the rig's origin, in the middle of the cell.
            // With a box from -1 to 3 and scale 50 the origin lands 50 left of the centre.
            float ox = cx - (box.x + box.w * 0.5f) * scale;
            float oy = cy - (box.y + box.h * 0.5f) * scale;
            obj->transform().SetPosition({ox, oy, 0});
            obj->transform().SetLocalScale({scale, scale, 1});
            auto* arm = obj->AddComponent<eng::Armature>(rig);
            arm->SetSkin(skin);
            // Must use the same times as the probe loop, or a pose could reach outside the
            // measured box.
            if (!rows[r].name.empty())
                arm->ShowPose(rows[r].name, rows[r].duration * c / std::max(1, cols - 1));
        }
        eng::GameObject* label = scene.CreateObject("label");
        // Screen space starts at a corner rather than the centre, hence the full height here where
        // the poses use half. The pivot hangs the text below this point.
        label->transform().SetPosition({4, eng::kLogicalHeight - cellH * r - 2, 0});
        auto* t = label->AddComponent<eng::TextRenderer>();
        t->renderSpace = eng::RenderSpace::Screen;
        t->pivot = {0, 1};
        t->text().SetText(rows[r].name.empty() ? "(setup)" : rows[r].name);
        t->text().MutableStyle().size = 13;
        t->text().MutableStyle().color = {0, 0, 0, 1};
    }
    // A single step is enough, as every pose was set directly; it has to precede the screenshot.
    engine.Step();
    if (!rs.Screenshot(outPath)) return 1;
    // The box is printed in the rig's own units, before scaling.
    std::printf("%s: %d rows x %d frames, rig box %.2f x %.2f\n", outPath.c_str(), nrows, cols,
                box.w, box.h);
    return 0;
}
