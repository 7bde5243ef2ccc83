#pragma once
// A paged scroll view: after a drag it glides to the nearest page, and shows the page's name and
// a row of dots (the big one is the present page; a tap on a dot goes to its page). The shop's
// tab pager: one page per shop tab.
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiScrollView.h"
#include "engine/ui/UiText.h"
#include "game/core/GameData.h"

namespace pelko {

class ScrollRectSnap : public eng::Component {
public:
    std::vector<float> points;
    std::vector<shopTabsTypes> screens;
    float elasticity = 1.0f;
    float stepSize = 0.0f;
    eng::Handle<eng::UiScrollView> scroll;
    bool LerpH = false;
    bool LerpV = false;
    float targetH = 0.0f;
    float targetV = 0.0f;
    bool snapInH = true;
    bool snapInV = true;
    eng::Handle<eng::UiText> nameText;
    std::string dotPrefab;  // a template: an image with a button
    eng::Handle<eng::GameObject> dotParent;
    eng::UiSprite smallDotsSprite;
    eng::UiSprite bigDotsSprite;
    std::vector<eng::Handle<eng::UiImage>> dots;

    // Fired with the page a snap goes to when it starts, and again when it has arrived (the
    // shop shows every page while they slide, then opens the tab it arrived at).
    eng::Event<int> onPageChanged;
    eng::Event<int> onSnapped;

    // The index of the value nearest to f; a tie goes to the lower index; -1 for no values.
    static int FindNearest(float f, const std::vector<float>& array);
    void ManualHSnap(int index);
    // The page nearest the present horizontal position.
    int CurrentPage() const;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // What the scroll view tells it (also callable by tests).
    void OnDrag();
    void OnEndDrag();

private:
    void ShowPage(int page);
    void RedrawDots(int page);
    eng::ListenerId dragListener_ = 0;
    eng::ListenerId endListener_ = 0;
    eng::Handle<eng::UiScrollView> subscribed_;
};

}  // namespace pelko
