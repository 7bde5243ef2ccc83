/*
 * Builds the screens that show what the player has learned and missed, from kit elements placed in
 * code. Rings and the review list are assembled first, and the pointers to their images and texts
 * are then handed to components, which fill them with live values while the game runs. Layering
 * comes from creation order: each disc of a ring is added after the one it must cover. The review
 * cover starts hidden. Its two buttons share one handle to it and do nothing if it has been
 * destroyed.
 */
#include "game/scene/LearnPanels.h"

#include <SDL.h>

#include "engine/ui/UiButton.h"
#include "engine/ui/UiPanel.h"
#include "game/core/UiKit.h"
#include "game/ui/LearnProgress.h"
#include "game/ui/UIController.h"

namespace pelko {
namespace pal = kit::palette;
using kit::Place;

namespace {

constexpr eng::Color kTrack = eng::Hex(0xdfe4ea);
// Five is what the card has room for: rows end at 650, the two lines below them at 748, and the
// close button starts at 760. Another row needs a taller card or lower rows.
constexpr int kReviewRows = 5;

// Makes a circle out of a plain image by rounding its corners by half the width. Only size.x is
// read, so the place must be square. It takes no taps, leaving them to the card underneath.
eng::UiImage* Disc(eng::GameObject& parent, const std::string& name, const Place& place,
                   eng::Color color) {
    eng::UiImage* d = kit::Icon(parent, name, place, {});
    d->color = color;
    d->radius = place.size.x * 0.5f;
    d->preserveAspect = false;
    d->raycastTarget = false;
    return d;
}

// A disc revealed clockwise from the top. It starts at 0, so nothing shows until a value is set.
eng::UiImage* Sweep(eng::GameObject& parent, const std::string& name, const Place& place,
                    eng::Color color) {
    eng::UiImage* s = Disc(parent, name, place, color);
    s->fillMethod = eng::UiImage::FillMethod::Radial360;
    s->radialOrigin = eng::UiImage::FillOrigin::Top;
    s->fillClockwise = true;
    s->SetFillAmount(0.0f);
    return s;
}

}  // namespace

void AddSubjectProgressRing(eng::GameObject& card, GameSubjectType subject) {
    // In the card's top right corner, clear of the round subject icon.
    constexpr float kSize = 46.0f;
    eng::GameObject* ring =
        kit::Node(card, "Progress", {{1, 1}, {1, 1}, {1, 1}, {-4, -4}, {kSize, kSize}});
    const Place whole = Place::Centered({0, 0}, {kSize, kSize});
    Disc(*ring, "Track", whole, kTrack);
    // The known arc is laid over the seen arc from the same starting point, so blue remains
    // visible only where seen reaches further than known.
    eng::UiImage* seen = Sweep(*ring, "Seen", whole, pal::Blue);
    eng::UiImage* known = Sweep(*ring, "Known", whole, pal::True);
    // Covers the middle with the card's own colour: 46 - 14 = 32 across leaves a ring 7 wide.
    Disc(*ring, "Hole", Place::Centered({0, 0}, {kSize - 14, kSize - 14}), pal::Card);
    eng::UiText* count = kit::Text(*ring, "Count", Place::Centered({0, 0}, {kSize - 14, 24}), "0",
                                   15, pal::Ink, {}, true);
    count->SetWrap(false);
    count->SetBestFit(true, 9);
    count->raycastTarget = false;
    auto* r = ring->AddComponent<SubjectProgressRing>();
    r->subject = subject;
    r->seenFill = seen;
    r->knownFill = known;
    r->countText = count;
}

void AddProgressLegend(eng::GameObject& picker) {
    eng::GameObject* legend = kit::Node(picker, "ProgressLegend", Place::Top(796, {500, 30}));
    struct Key {
        const char* name;
        eng::Color color;
        const char* text;
        const char* phrase;
        float x;
    };
    // x is the middle of a key. For x = -120 the dot is centred at -204 and the label runs from
    // -181 to -31; the second key's dot starts at 17, so the two stay apart.
    for (const Key& k : {Key{"Seen", pal::Blue, "ნანახი", "ProgressSeen", -120.0f},
                         Key{"Known", pal::True, "ნასწავლი", "ProgressKnown", 110.0f}}) {
        Disc(*legend, std::string(k.name) + "Dot", Place::Centered({k.x - 84, 0}, {18, 18}),
             k.color);
        eng::UiText* t = kit::Text(*legend, std::string(k.name) + "Label",
                                   Place::Centered({k.x + 14, 0}, {150, 30}), k.text, 20,
                                   pal::White, k.phrase, false);
        t->SetWrap(false);
        t->SetBestFit(true, 12);
    }
}

void BuildReview(eng::GameObject& root, eng::GameObject& gameOverCover, UIController& ui) {
    // The cover with its card: every statement missed in the game with its truth.
    eng::UiPanel* cover = kit::Cover(root, "ReviewPanel", eng::Color{0.04f, 0.06f, 0.1f, 0.86f});
    ui.ReviewPanel = &cover->gameObject();
    eng::UiPanel* card = kit::Panel(cover->gameObject(), "Card",
                                    Place::Centered({0, 0}, {500, 860}), pal::Card, 30.0f);
    eng::GameObject& c = card->gameObject();
    kit::Text(c, "Title", Place::TopStretch(20, 56, 24), "რა შემეშალა", 36, pal::Ink,
              "WhatIGotWrong")
        ->SetBestFit(true, 20);
    auto* list = c.AddComponent<MissedStatementsList>();
    constexpr float kRowHeight = 106.0f, kTop = 88.0f;
    // Rows are 114 apart, so row 4 runs from 544 to 650. They are made once, with empty texts, and
    // handed to the list to be filled.
    for (int i = 0; i < kReviewRows; ++i) {
        eng::UiPanel* row =
            kit::Panel(c, "Row" + std::to_string(i),
                       Place::TopStretch(kTop + i * (kRowHeight + 8), kRowHeight, 18),
                       eng::Hex(0xf1ece1), 16.0f, false);
        row->raycastTarget = false;
        eng::GameObject& r = row->gameObject();
        // The text ends 136 from the row's right edge and the badge starts 130 from it, which
        // leaves a gap of 6.
        eng::UiText* statement =
            kit::Text(r, "Statement", {{0, 0}, {1, 1}, {0, 0.5f}, {14, 0}, {-150, -12}}, "", 19,
                      pal::Ink, {}, false);
        statement->SetBestFit(true, 11);
        eng::UiPanel* badge =
            kit::Panel(r, "Truth", {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-12, 0}, {118, 44}},
                       pal::True, 22.0f, false);
        badge->raycastTarget = false;
        eng::UiText* truth =
            kit::Text(badge->gameObject(), "Text", Place::Fill(4), "", 19, pal::White, "True");
        truth->SetWrap(false);
        truth->SetBestFit(true, 11);
        list->rows.push_back({&r, statement, truth, badge});
    }
    list->moreText =
        kit::Text(c, "More", Place::Top(kTop + kReviewRows * (kRowHeight + 8), {200, 30}), "", 22,
                  pal::Muted);
    kit::Text(c, "ComeBack", Place::TopStretch(kTop + kReviewRows * (kRowHeight + 8) + 34, 56, 30),
              "ეს განცხადებები მომდევნო თამაშებში დაგიბრუნდება.", 20, pal::Muted, "ReviewComeBack")
        ->SetBestFit(true, 12);
    eng::UiButton* close = kit::Button(c, "CloseButton", Place::Bottom(22, {240, 78}), pal::Blue,
                                       "Close", "close", 26);
    close->isBackButton = true;
    // A handle rather than a pointer, because the listeners may outlive the cover; both test it
    // before use.
    eng::Handle<eng::GameObject> self = &cover->gameObject();
    close->onClick.AddListener([self] {
        if (self) self->SetActive(false);
    });
    cover->gameObject().SetActive(false);

    // Under the game-over card, shown when something was missed.
    eng::UiButton* open = kit::Button(gameOverCover, "ReviewButton", Place::Bottom(64, {400, 80}),
                                      pal::Accent, "WhatIGotWrong", {}, 28);
    open->AddShortcut(SDLK_w);
    open->onClick.AddListener([self] {
        if (self) self->SetActive(true);
    });
    // The toggle sits on the cover, not on the button, so hiding the button does not switch off
    // the component that must show it again.
    gameOverCover.AddComponent<ReviewButtonToggle>()->button = &open->gameObject();
}

}  // namespace pelko
