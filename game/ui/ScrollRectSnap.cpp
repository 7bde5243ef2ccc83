/*
 * Spreads the pages evenly over the normalized scroll range and eases the view to one of them.
 * Start computes the positions, builds the dots and subscribes to the scroll view, so it has to
 * run before a snap can find a page. A drag cancels any glide and keeps title and dots in step;
 * its end, or a tap on a dot, sets a target and a flag. Update then moves the view until it
 * arrives. Horizontal snaps report their page through onPageChanged at the start and onSnapped on
 * arrival, while vertical ones raise no event.
 */
#include "game/ui/ScrollRectSnap.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/loc/Localization.h"
#include "engine/ui/Accessibility.h"
#include "engine/ui/UiButton.h"
#include "game/core/GameManager.h"

namespace pelko {
namespace {

// The tolerance is relative to the larger value, with a tiny absolute floor for values near zero,
// where a relative one would shrink to nothing.
bool Approximately(float a, float b) {
    return std::abs(a - b) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)),
                                      8.0f * std::numeric_limits<float>::min());
}

// A tab's title: its display name, translated when the locale has a phrase of that name.
std::string TabTitle(shopTabsTypes tab) {
    GameManager* gm = GameManager::Instance();
    const GameData::ShopItemDataTab* t =
        gm && gm->gameData ? gm->gameData->shopItems.Find(tab) : nullptr;
    std::string name = t ? t->DisplayName : ToString(tab);
    eng::Localization* loc = eng::Localization::Current();
    if (loc && !name.empty() && loc->HasPhrase(name)) return loc->Translation(name);
    return name;
}

}  // namespace

int ScrollRectSnap::FindNearest(float f, const std::vector<float>& array) {
    int best = -1;
    float distance = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < array.size(); ++i) {
        float d = std::abs(array[i] - f);
        // The strict comparison keeps the earlier index on a tie: 0.25 between 0 and 0.5 gives
        // index 0.
        if (d < distance) {
            distance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

void ScrollRectSnap::Start() {
    // With neither axis to snap the component removes itself, before it has subscribed to
    // anything.
    if (!snapInH && !snapInV) {
        scene().Destroy(this);
        return;
    }
    if (scroll) {
        // Without inertia the view does not coast on after a release, so the glide in Update alone
        // moves it then.
        scroll->inertia = false;
        eng::Handle<ScrollRectSnap> self = this;
        dragListener_ = scroll->onDrag.AddListener([self] {
            if (self) self->OnDrag();
        });
        endListener_ = scroll->onEndDrag.AddListener([self] {
            if (self) self->OnEndDrag();
        });
        // Remembered apart from the public scroll field, so OnDestroy removes the listeners from
        // the view that holds them even if scroll was changed since.
        subscribed_ = scroll;
    }
    const std::size_t n = screens.size();
    points.assign(n, 0.0f);
    // A single page stays at 0: the step 1 / (n - 1) needs two pages.
    stepSize = n > 1 ? 1.0f / static_cast<float>(n - 1) : 0.0f;
    // Five pages have a step of 0.25 and lie at 0, 0.25, 0.5, 0.75 and 1.
    for (std::size_t i = 0; i < n; ++i) points[i] = stepSize * static_cast<float>(i);
    dots.clear();
    if (dotParent) {
        auto children = dotParent->transform().Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            scene().Destroy(&(*it)->gameObject());
        eng::Engine* engine = eng::Engine::Current();
        const eng::Template* t = engine ? engine->Templates().Find(dotPrefab) : nullptr;
        if (!t && n > 0) eng::Log::Error("ScrollRectSnap: no dot template \"" + dotPrefab + "\"");
        for (std::size_t i = 0; t && i < n; ++i) {
            eng::GameObject* dot = scene().Instantiate(*t, dotParent.Get());
            if (!dot) continue;
            dots.emplace_back(dot->GetComponent<eng::UiImage>());
            // A reader says "page 2", not the dot's name.
            auto* said = dot->AddComponent<eng::UiAccessible>();
            said->phrase = "PageDot";
            said->afterPhrase = std::to_string(i + 1);
            if (auto* b = dot->GetComponent<eng::UiButton>()) {
                eng::Handle<ScrollRectSnap> self = this;
                // Each listener captures its own copy of the page number, since the loop index
                // moves on.
                int page = static_cast<int>(i);
                b->onClick.AddListener([self, page] {
                    if (self) self->ManualHSnap(page);
                });
            }
        }
    }
    RedrawDots(CurrentPage());
    if (nameText && !screens.empty())
        nameText->SetText(TabTitle(screens[static_cast<std::size_t>(std::max(0, CurrentPage()))]));
}

void ScrollRectSnap::OnDestroy() {
    if (subscribed_) {
        subscribed_->onDrag.RemoveListener(dragListener_);
        subscribed_->onEndDrag.RemoveListener(endListener_);
    }
}

int ScrollRectSnap::CurrentPage() const {
    // Without positions there is no page, hence -1; with positions but no scroll view the first
    // page counts as present.
    if (!scroll || points.empty()) return points.empty() ? -1 : 0;
    return FindNearest(scroll->horizontalNormalizedPosition(), points);
}

void ScrollRectSnap::RedrawDots(int page) {
    for (std::size_t i = 0; i < dots.size(); ++i)
        if (dots[i])
            dots[i]->SetSprite(static_cast<int>(i) == page ? bigDotsSprite : smallDotsSprite);
}

void ScrollRectSnap::ShowPage(int page) {
    if (page < 0 || page >= static_cast<int>(screens.size())) return;
    if (nameText) nameText->SetText(TabTitle(screens[static_cast<std::size_t>(page)]));
    RedrawDots(page);
}

void ScrollRectSnap::OnDrag() {
    // A glide still under way would pull against the finger, so a drag cancels it on both axes.
    LerpH = false;
    LerpV = false;
    ShowPage(CurrentPage());
}

void ScrollRectSnap::OnEndDrag() {
    if (!scroll || points.empty()) return;
    if (scroll->horizontal && snapInH) {
        // Not -1 in ordinary use, because points was checked above, so it can index the list. Only
        // the dots are redrawn here; the title was set during the drag.
        int p = CurrentPage();
        RedrawDots(p);
        targetH = points[static_cast<std::size_t>(p)];
        LerpH = true;
        onPageChanged.Invoke(p);
    }
    if (scroll->vertical && snapInV) {
        int p = FindNearest(scroll->verticalNormalizedPosition(), points);
        targetV = points[static_cast<std::size_t>(p)];
        LerpV = true;
    }
}

void ScrollRectSnap::ManualHSnap(int index) {
    // An index outside the pages is ignored before a target is set or an event raised. Asking for
    // the page already shown still raises both events, the second at the next Update.
    if (index < 0 || index >= static_cast<int>(points.size())) return;
    targetH = points[static_cast<std::size_t>(index)];
    LerpH = true;
    ShowPage(index);
    onPageChanged.Invoke(index);
}

void ScrollRectSnap::Update() {
    if (!scroll) return;
    // The share of the remaining way covered this frame: elasticity 1 at 0.02 s gives 0.2. The
    // clamp stops a long frame from overshooting, and unscaled time keeps the glide going while
    // game time is paused.
    const float t = std::clamp(elasticity * 10.0f * eng::Time::UnscaledDeltaTime(), 0.0f, 1.0f);
    if (LerpH) {
        float from = scroll->horizontalNormalizedPosition();
        float to = from + (targetH - from) * t;
        scroll->SetHorizontalNormalizedPosition(to);
        // Easing by a share only creeps towards the target, so within 1e-4 the view is put exactly
        // on it and the glide ends.
        if (Approximately(to, targetH) || std::abs(to - targetH) < 1e-4f) {
            scroll->SetHorizontalNormalizedPosition(targetH);
            // Cleared before the event, so a listener that starts another snap from onSnapped does
            // not have its flag wiped.
            LerpH = false;
            onSnapped.Invoke(FindNearest(targetH, points));
        }
    }
    if (LerpV) {
        float from = scroll->verticalNormalizedPosition();
        float to = from + (targetV - from) * t;
        scroll->SetVerticalNormalizedPosition(to);
        if (Approximately(to, targetV) || std::abs(to - targetV) < 1e-4f) {
            scroll->SetVerticalNormalizedPosition(targetV);
            LerpV = false;
        }
    }
}

}  // namespace pelko
