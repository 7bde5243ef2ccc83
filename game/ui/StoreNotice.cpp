/*
 * Polls the prefs store from Update and puts up a card when it reports trouble. Update compares
 * the store's trouble with the one on the card and asks TellOnce whether to tell it; Show then
 * fills in the texts and starts the countdown that Update runs down. `shown_` ties these together:
 * None means that no card is up, and Show sets it along with the time left.
 */
#include "game/ui/StoreNotice.h"

#include "engine/core/Time.h"
#include "engine/ui/LocalizedText.h"

namespace pelko {
namespace {

void SetPhrase(const eng::Handle<eng::UiText>& text, const std::string& phrase,
               std::vector<std::string> args = {}) {
    if (!text) return;
    auto* loc = text->gameObject().GetComponent<eng::LocalizedText>();
    if (!loc) loc = text->gameObject().AddComponent<eng::LocalizedText>();
    loc->SetPhrase(phrase);
    loc->SetArgs(std::move(args));
    loc->Refresh();
}

}  // namespace

std::string StoreNotice::TitlePhrase(eng::StoreTrouble trouble) {
    switch (trouble) {
        case eng::StoreTrouble::SetAside:
            return "StoreSetAsideTitle";
        case eng::StoreTrouble::ReadOnly:
            return "StoreReadOnlyTitle";
        case eng::StoreTrouble::InMemory:
            return "StoreInMemoryTitle";
        case eng::StoreTrouble::DiskFull:
            return "StoreDiskFullTitle";
        case eng::StoreTrouble::CannotSave:
            return "StoreCannotSaveTitle";
        // None has no phrase and gives an empty string; Show returns before asking for it.
        case eng::StoreTrouble::None:
            break;
    }
    return {};
}

std::string StoreNotice::BodyPhrase(eng::StoreTrouble trouble) {
    switch (trouble) {
        case eng::StoreTrouble::SetAside:
            return "StoreSetAsideText";
        case eng::StoreTrouble::ReadOnly:
            return "StoreReadOnlyText";
        case eng::StoreTrouble::InMemory:
            return "StoreInMemoryText";
        case eng::StoreTrouble::DiskFull:
            return "StoreDiskFullText";
        case eng::StoreTrouble::CannotSave:
            return "StoreCannotSaveText";
        case eng::StoreTrouble::None:
            break;
    }
    return {};
}

void StoreNotice::Show(eng::StoreTrouble trouble) {
    if (trouble == eng::StoreTrouble::None) return;
    const eng::PrefsStore& store = eng::Prefs::Store();
    // The set-aside copy is where the old progress is; otherwise the file the game tried.
    std::filesystem::path where =
        trouble == eng::StoreTrouble::SetAside ? store.SetAsidePath() : store.RequestedFile();
    SetPhrase(title, TitlePhrase(trouble));
    SetPhrase(body, BodyPhrase(trouble), {where.string()});
    shown_ = trouble;
    left_ = showSeconds;
    if (card) card->SetActive(true);
}

void StoreNotice::Hide() {
    shown_ = eng::StoreTrouble::None;
    if (card) card->SetActive(false);
}

void StoreNotice::Start() {
    // A Show that ran before Start keeps its card; otherwise the card begins hidden.
    if (card && shown_ == eng::StoreTrouble::None) card->SetActive(false);
}

void StoreNotice::Update() {
    if (shown_ != eng::StoreTrouble::None) {
        // Unscaled time, so the card also goes away while the game is paused.
        left_ -= eng::Time::UnscaledDeltaTime();
        if (left_ <= 0.0f) Hide();
    }
    eng::PrefsStore& store = eng::Prefs::Store();
    const eng::StoreTrouble trouble = store.Trouble();
    // The trouble already on the card is not asked about again. After Hide has set `shown_` back
    // to None, a trouble that persists gets as far as TellOnce, which decides. A different one
    // that passes takes over the card and restarts its time.
    if (trouble == eng::StoreTrouble::None || trouble == shown_) return;
    if (store.TellOnce(trouble)) Show(trouble);
}

}  // namespace pelko
