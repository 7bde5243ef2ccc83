// The gallery: one screen that shows what the runtime draws. World objects sit under a camera
// of orthographic size 5 (96 px per unit), interface texts in logical pixels.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "Screens.h"
#include "engine/anim/Armature.h"
#include "engine/core/Tween.h"
#include "engine/render/Camera.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/text/AssetsDir.h"
#include "engine/text/TextRenderer.h"

namespace pelko {
namespace {

using eng::Color;
using eng::Hex;
using eng::Shape;

eng::TextRenderer* Label(eng::Scene& scene, const std::string& text, glm::vec2 pos, int size,
                         Color color = eng::colors::White, const char* font = "NotoSansGeorgian") {
    eng::GameObject* o = scene.CreateObject("Label");
    o->transform().SetPosition({pos.x, pos.y, 0});
    auto* t = o->AddComponent<eng::TextRenderer>();
    t->renderSpace = eng::RenderSpace::Screen;
    t->pivot = {0.0f, 1.0f};
    t->sortingLayer = 10;
    t->text().SetText(text);
    t->text().SetBox(492, 0);
    auto& st = t->text().MutableStyle();
    st.font = font;
    st.size = size;
    st.color = {color.r, color.g, color.b, color.a};
    st.shadowOffset = {1.5f, -1.5f};
    return t;
}

void Backdrop(eng::Scene& scene) {
    eng::GameObject* sky = scene.CreateObject("Sky");
    auto* r = sky->AddComponent<eng::ShapeRenderer>();
    r->sortingLayer = -10;
    // Bands from deep blue at the top to a warm horizon.
    const Color bands[] = {Hex(0x1d3557), Hex(0x274c77), Hex(0x3a6ea5), Hex(0x6096ba),
                           Hex(0xa3cef1), Hex(0xf4d8a8)};
    for (int i = 0; i < 6; ++i)
        r->Add(Shape::Rect({0.0f, 5.0f - 1.2f * i - 0.6f}, {6.0f, 1.25f}, bands[i]));
    r->Add(Shape::Rect({0.0f, -3.5f}, {6.0f, 3.0f}, Hex(0x5b8c51)));
    r->Add(Shape::Ellipse({-1.5f, -2.0f}, {2.4f, 0.7f}, Hex(0x6fa35f)));
    r->Add(Shape::Ellipse({1.8f, -2.1f}, {2.0f, 0.6f}, Hex(0x4f7d45)));
    r->Add(Shape::Circle({1.9f, 3.9f}, 0.45f, Hex(0xffe8a3)));
}

void Shapes(eng::Scene& scene) {
    eng::GameObject* o = scene.CreateObject("Shapes");
    o->transform().SetPosition({0.0f, -3.9f, 0.0f});
    auto* r = o->AddComponent<eng::ShapeRenderer>();
    r->Add(Shape::Circle({-2.2f, 0.0f}, 0.35f, Hex(0xe63946))).WithStroke(Hex(0x7a1d24), 0.05f);
    r->Add(Shape::Ellipse({-1.35f, 0.0f}, {0.4f, 0.25f}, Hex(0xf4a261)))
        .WithStroke(Hex(0x8a5a2b), 0.05f);
    r->Add(Shape::RoundedRect({-0.45f, 0.0f}, {0.7f, 0.55f}, 0.15f, Hex(0x2a9d8f)))
        .WithStroke(Hex(0x14504a), 0.05f, eng::LineJoin::Round);
    r->Add(Shape::Polygon({{0.2f, -0.3f}, {0.55f, 0.35f}, {0.9f, -0.3f}}, Hex(0xe9c46a)))
        .WithStroke(Hex(0x8a6d1e), 0.05f, eng::LineJoin::Round);
    // A concave star.
    std::vector<glm::vec2> star;
    for (int i = 0; i < 10; ++i) {
        float a = 3.14159265f * (0.5f + i * 0.2f);
        float rad = i % 2 ? 0.16f : 0.38f;
        star.push_back({1.45f + rad * std::cos(a), rad * std::sin(a)});
    }
    r->Add(Shape::Polygon(star, Hex(0xffd166))).WithStroke(Hex(0x9c6f00), 0.04f);
    r->Add(Shape::Sector({2.25f, 0.0f}, 0.35f, 90.0f, -270.0f, Hex(0x8ecae6)))
        .WithStroke(Hex(0x1f5f7a), 0.04f);
    r->Add(Shape::Polyline({{-2.5f, -0.65f}, {-1.5f, -0.45f}, {-0.5f, -0.75f}, {0.5f, -0.45f},
                            {1.5f, -0.7f}, {2.5f, -0.5f}},
                           Hex(0xffffff), 0.06f));
}

void Rig(eng::Scene& scene) {
    eng::GameObject* o = scene.CreateObject("Rig");
    o->transform().SetPosition({1.45f, -2.2f, 0.0f});
    auto* arm = o->AddComponent<eng::Armature>();
    auto rigs = eng::FindAssetsDir() / "rigs";
    // The hero when his rig is there, else the sample.
    std::error_code ec;
    bool hero = std::filesystem::exists(rigs / "pelko.json", ec) && arm->LoadRig(rigs / "pelko.json") &&
                arm->HasAnimation("walk");
    if (!hero) {
        arm->LoadRig(rigs / "sample_blob.json");
        arm->Play("Idle", 0);
    } else {
        arm->Play("walk", 0);
    }
    o->transform().SetLocalScale({0.9f, 0.9f, 1.0f});
}

}  // namespace

void BuildGalleryScene(eng::Scene& scene) {
    eng::GameObject* cam = scene.CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform().SetPosition({0.0f, 0.0f, -10.0f});
    cam->AddComponent<eng::Camera>()->orthographicSize = 5.0f;

    Backdrop(scene);
    Shapes(scene);
    Rig(scene);

    Label(scene, "პელკო — გალერეა", {24, 940}, 40, Hex(0xffffff), "NotoSerifGeorgian");
    Label(scene, "Pelko runtime gallery 0123456789", {24, 888}, 20, Hex(0xdbe9f6), "NotoSans");
    Label(scene, "ქართული ანბანი: აბგდევზთიკლმნოპჟრსტუფქღყშჩცძწჭხჯჰ", {24, 856}, 18);
    Label(scene, "ტექსტი 14px: ქულა 120, მონეტები 35", {24, 826}, 14);
    Label(scene, "ტექსტი 24px: სიმართლე თუ ტყუილი?", {24, 806}, 24);
    Label(scene, "<color=#ffd166>ფერადი</color> <b>მსხვილი</b> <size=30>დიდი</size> ტექსტი",
          {24, 770}, 22)
        ->text()
        .SetRich(true);
}

}  // namespace pelko
