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
#include "engine/ui/UiButton.h"
#include "engine/ui/UiCanvas.h"
#include "engine/ui/UiGridLayout.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiPanel.h"
#include "engine/ui/UiScrollView.h"
#include "engine/ui/UiText.h"
#include "game/core/UiKit.h"

namespace pelko {
namespace {

using eng::Color;
using eng::Hex;
using eng::Shape;

// Puts one text on the interface layer and hands back the renderer, so a caller can change it
// further, as the last label does with its rich text. The pivot {0, 1} makes pos the top left
// corner; y grows upward, so a label at {24, 940} starts 20 px below the top of the 960 px high
// screen and runs down from there.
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
    // Layer -10 keeps the sky behind the shapes, the rig and the labels by layer rather than by
    // the order in which the scene creates them.
    r->sortingLayer = -10;
    // Bands from deep blue at the top to a warm horizon.
    const Color bands[] = {Hex(0x1d3557), Hex(0x274c77), Hex(0x3a6ea5),
                           Hex(0x6096ba), Hex(0xa3cef1), Hex(0xf4d8a8)};
    // Band i is centred at 5 - 1.2 * i - 0.6, so the centres run 4.4, 3.2, 2.0 and on to -1.6.
    // Each band is 1.25 high on a step of 1.2; the extra 0.05 overlaps the next band and leaves no
    // seam between them.
    for (int i = 0; i < 6; ++i)
        r->Add(Shape::Rect({0.0f, 5.0f - 1.2f * i - 0.6f}, {6.0f, 1.25f}, bands[i]));
    // The ground reaches from -5 up to -2, while the lowest band ends at -2.225, so the two
    // overlap and the clear colour cannot show between them.
    r->Add(Shape::Rect({0.0f, -3.5f}, {6.0f, 3.0f}, Hex(0x5b8c51)));
    // Both ellipses sit about the ground's upper edge at y = -2, which breaks the straight horizon
    // into low hills.
    r->Add(Shape::Ellipse({-1.5f, -2.0f}, {2.4f, 0.7f}, Hex(0x6fa35f)));
    r->Add(Shape::Ellipse({1.8f, -2.1f}, {2.0f, 0.6f}, Hex(0x4f7d45)));
    r->Add(Shape::Circle({1.9f, 3.9f}, 0.45f, Hex(0xffe8a3)));
}

void Shapes(eng::Scene& scene) {
    eng::GameObject* o = scene.CreateObject("Shapes");
    // The points below are relative to this object, so a shape at local y 0 stands at world y
    // -4.3, inside the ground strip. Moving the whole row takes only this line.
    o->transform().SetPosition({0.0f, -4.3f, 0.0f});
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
    // Ten corners, 36 degrees apart, starting straight up: i = 0 is at 90 degrees with the outer
    // radius 0.38, i = 1 at 126 degrees with the inner radius 0.16, and so on in turn. That gives
    // five points, centred on x = 1.45.
    for (int i = 0; i < 10; ++i) {
        float a = 3.14159265f * (0.5f + i * 0.2f);
        float rad = i % 2 ? 0.16f : 0.38f;
        star.push_back({1.45f + rad * std::cos(a), rad * std::sin(a)});
    }
    r->Add(Shape::Polygon(star, Hex(0xffd166))).WithStroke(Hex(0x9c6f00), 0.04f);
    r->Add(Shape::Sector({2.25f, 0.0f}, 0.35f, 90.0f, -270.0f, Hex(0x8ecae6)))
        .WithStroke(Hex(0x1f5f7a), 0.04f);
    r->Add(Shape::Polyline({{-2.5f, -0.65f},
                            {-1.5f, -0.45f},
                            {-0.5f, -0.75f},
                            {0.5f, -0.45f},
                            {1.5f, -0.7f},
                            {2.5f, -0.5f}},
                           Hex(0xffffff), 0.06f));
}

void Rig(eng::Scene& scene) {
    eng::GameObject* o = scene.CreateObject("Rig");
    o->transform().SetPosition({1.2f, -3.05f, 0.0f});
    auto* arm = o->AddComponent<eng::Armature>();
    auto rigs = eng::FindAssetsDir() / "rigs";
    // The hero when his rig is there, else the sample.
    std::error_code ec;
    // The order of the tests matters: the file is looked for first, with an error code so that a
    // failed lookup gives false instead of throwing, then loaded, and only a loaded rig can be
    // asked for its animation. A hero rig without "walk" counts as absent, and the sample is then
    // loaded into the same armature.
    bool hero = std::filesystem::exists(rigs / "pelko.json", ec) &&
                arm->LoadRig(rigs / "pelko.json") && arm->HasAnimation("walk");
    if (!hero) {
        arm->LoadRig(rigs / "sample_blob.json");
        arm->Play("Idle", 0);
    } else {
        arm->Play("walk", 0);
    }
    o->transform().SetLocalScale({0.85f, 0.85f, 1.0f});
}

// Every kind of widget, in a card over the middle of the screen.
void Widgets(eng::Scene& scene) {
    namespace kit = pelko::kit;
    using kit::Place;
    eng::UiCanvas* canvas = eng::UiCanvas::Create(scene, "GalleryCanvas", 50);
    eng::GameObject& root = canvas->gameObject();
    eng::UiPanel* card =
        kit::Panel(root, "Card", Place::Top(250, {510, 330}), eng::Color{1, 1, 1, 0.93f}, 24.0f);
    eng::GameObject& c = card->gameObject();
    kit::Text(c, "Caption", Place::TopStretch(10, 34, 16), "ვიჯეტები · Widgets", 24,
              kit::palette::Ink);
    // The three buttons share one row and hang from the card's left, middle and right. In the 510
    // px wide card they cover 16 to 166, 180 to 330 and 344 to 494, which leaves 14 px between
    // neighbours; a wider button has to be weighed against that gap.
    kit::Button(c, "Normal", {{0, 1}, {0, 1}, {0, 1}, {16, -52}, {150, 64}}, kit::palette::True, {},
                "check", 24, "მართალია");
    // The press goes through the keyboard path, so the button can be shown pressed without a
    // pointer resting on it.
    kit::Button(c, "Pressed", {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -52}, {150, 64}},
                kit::palette::False, {}, "cross", 24, "ტყუილია")
        ->PressFromKeyboard();
    kit::Button(c, "Disabled", {{1, 1}, {1, 1}, {1, 1}, {-16, -52}, {150, 64}}, kit::palette::Blue,
                {}, "home", 24, "მთავარი")
        ->SetInteractable(false);
    // Fills: a bar at 65 % and a radial countdown at 70 %.
    eng::UiImage* track =
        kit::Icon(c, "Track", {{0, 1}, {0, 1}, {0, 1}, {16, -132}, {330, 30}}, {});
    track->color = eng::Hex(0xd9dee5);
    // Half of the 30 px height, which rounds the ends of the track fully; the bar repeats it so
    // that both outlines match.
    track->radius = 15;
    track->preserveAspect = false;
    // The bar has the same rectangle as the track and is created after it, so the track shows only
    // where the bar is not filled. Move or resize the two together.
    eng::UiImage* bar = kit::Icon(c, "Bar", {{0, 1}, {0, 1}, {0, 1}, {16, -132}, {330, 30}}, {});
    bar->color = kit::palette::Accent;
    bar->radius = 15;
    bar->preserveAspect = false;
    bar->fillMethod = eng::UiImage::FillMethod::Horizontal;
    // The fill cuts the drawn part and leaves the rectangle alone: 0.65 of 330 px is 214.5 px of
    // colour.
    bar->SetFillAmount(0.65f);
    eng::UiImage* dial = kit::Icon(c, "Dial", {{1, 1}, {1, 1}, {1, 1}, {-40, -112}, {90, 90}}, {});
    dial->color = kit::palette::Violet;
    // Half of the 90 px side turns the square into a disc; the radial fill of 0.7 below then draws
    // 252 of its 360 degrees.
    dial->radius = 45;
    dial->preserveAspect = false;
    dial->fillMethod = eng::UiImage::FillMethod::Radial360;
    dial->SetFillAmount(0.7f);
    kit::Text(c, "DialText", {{1, 1}, {1, 1}, {1, 1}, {-40, -112}, {90, 90}}, "7", 36,
              kit::palette::White);
    // A horizontal scroll view over a grid of subject icons.
    eng::UiPanel* view = kit::Panel(c, "ScrollView", Place::BottomStretch(14, 128, 16),
                                    eng::Hex(0xeef2f7), 16.0f, false);
    auto* scroll = view->gameObject().AddComponent<eng::UiScrollView>();
    scroll->horizontal = true;
    scroll->vertical = false;
    // The content hangs on the view's left edge, takes the view's full height and begins with no
    // width of its own. The grid supplies the width through fitContent once it is laid out.
    eng::GameObject* content =
        kit::Node(view->gameObject(), "Content", {{0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {0, 0}});
    auto* grid = content->AddComponent<eng::UiGridLayout>();
    grid->cellSize = {56, 56};
    grid->spacing = {8, 8};
    grid->padding = {8, 8, 4, 4};
    // Two fixed rows filled column by column put the twelve icons into six columns. In height, two
    // 56 px cells, one 8 px gap and 4 px of padding above and below make 128 px, exactly the
    // height of the view, so a change to any of these needs the others checked.
    grid->constraint = eng::UiGridLayout::Constraint::FixedRowCount;
    grid->constraintCount = 2;
    grid->startAxis = eng::UiGridLayout::Axis::Vertical;
    grid->fitContent = true;
    const char* icons[] = {"subject_POLITIKA",
                           "subject_ISTORIA",
                           "subject_MECNIEREBA",
                           "subject_AMERIKEBI",
                           "subject_EVROPEBI",
                           "subject_ABSURDI",
                           "subject_EKONOMIKA",
                           "subject_JANDACVA",
                           "subject_KIBER_USAFRTXOEBA",
                           "coin",
                           "heart",
                           "trophy"};
    // The same string names the node and picks its picture. The centred place is only a starting
    // value, because the grid positions its children itself.
    for (const char* icon : icons)
        kit::Icon(*content, icon, Place::Centered({0, 0}, {56, 56}), icon);
    scroll->SetContent(content);
    // The layout runs here instead of waiting for a frame, so the content has its real width
    // before the scroll position, a fraction that depends on that width, is set.
    grid->LayoutNow();
    scroll->SetHorizontalNormalizedPosition(0.25f);
}

}  // namespace

void BuildGalleryScene(eng::Scene& scene) {
    eng::GameObject* cam = scene.CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform().SetPosition({0.0f, 0.0f, -10.0f});
    // The size is half the visible height, so the camera shows world y from -5 to 5, the range the
    // backdrop is built to fill.
    cam->AddComponent<eng::Camera>()->orthographicSize = 5.0f;

    Backdrop(scene);
    Shapes(scene);
    Rig(scene);
    Widgets(scene);

    Label(scene, "პელკო — გალერეა", {24, 940}, 40, Hex(0xffffff), "NotoSerifGeorgian");
    Label(scene, "Pelko runtime gallery 0123456789", {24, 888}, 20, Hex(0xdbe9f6), "NotoSans");
    // All 33 letters of the modern Georgian alphabet, so a glyph the font lacks shows up at a
    // glance.
    Label(scene, "ქართული ანბანი: აბგდევზთიკლმნოპჟრსტუფქღყშჩცძწჭხჯჰ", {24, 856}, 18);
    Label(scene, "ტექსტი 14px: ქულა 120, მონეტები 35", {24, 806}, 14);
    Label(scene, "ტექსტი 24px: სიმართლე თუ ტყუილი?", {24, 786}, 24);
    // Label sets the text as it does for the others; only this one turns markup on afterwards, so
    // the colour, bold and size tags are applied and not printed.
    Label(scene, "<color=#ffd166>ფერადი</color> <b>მსხვილი</b> <size=30>დიდი</size> ტექსტი",
          {24, 750}, 22)
        ->text()
        .SetRich(true);
}

}  // namespace pelko
