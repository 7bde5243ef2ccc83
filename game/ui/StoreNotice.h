#pragma once
// Tells the player, once a session and in their language, when their data cannot be kept as
// usual: a damaged file set aside, a file that can only be read, one that cannot be opened, a
// full disk. A card at the top of the screen that never blocks play: it goes on a tap or after
// a while.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/UiText.h"

namespace pelko {

class StoreNotice : public eng::Component {
public:
    eng::Handle<eng::GameObject> card;
    eng::Handle<eng::UiText> title;
    eng::Handle<eng::UiText> body;
    float showSeconds = 14.0f;  // real time

    // The locale phrases of each trouble ({0} in the body takes the file's path).
    static std::string TitlePhrase(eng::StoreTrouble trouble);
    static std::string BodyPhrase(eng::StoreTrouble trouble);

    // The trouble on the card now (None when it is hidden).
    eng::StoreTrouble shown() const { return shown_; }
    void Show(eng::StoreTrouble trouble);
    void Hide();

    void Start() override;
    void Update() override;

private:
    eng::StoreTrouble shown_ = eng::StoreTrouble::None;
    float left_ = 0.0f;
};

}  // namespace pelko
