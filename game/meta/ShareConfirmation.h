#pragma once
// What a desktop shows after a share: the text is on the clipboard (or why not), and a share
// card, the score or the balance with Pelko, drawn by the game and written as a PNG into the
// player's pictures folder.
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/services/ShareSheet.h"
#include "engine/ui/UiPanel.h"
#include "engine/ui/UiText.h"

namespace pelko {

// The user's pictures folder: XDG_PICTURES_DIR (environment or user-dirs.dirs), else
// ~/Pictures; empty when there is no home.
std::filesystem::path PicturesDir();

class ShareConfirmation : public eng::Component {
public:
    enum class Kind { Score, Balance };

    eng::Handle<eng::GameObject> panel;
    eng::Handle<eng::UiText> messageText;
    eng::Handle<eng::UiText> pathText;
    eng::Handle<eng::UiPanel> card;
    eng::Handle<eng::UiText> cardNumberText;
    eng::Handle<eng::UiText> cardCaptionText;
    // Where cards go; empty: PicturesDir().
    std::filesystem::path cardFolder;
    bool writeCard = true;

    // What the next share is about (the card shows it).
    void Prepare(Kind kind, std::int64_t amount);
    void OnShared(const eng::services::SharedItem& item);
    // The last card written; empty when none could be.
    const std::filesystem::path& lastCard() const { return lastCard_; }

    void Start() override;

private:
    eng::Routine WriteCard();
    Kind kind_ = Kind::Score;
    std::int64_t amount_ = 0;
    std::filesystem::path lastCard_;
};

}  // namespace pelko
