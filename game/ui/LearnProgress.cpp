/*
 * Fills the progress displays from data kept elsewhere: stored answer counts drive a subject's
 * ring, and the statements missed in the present game fill the review rows and decide whether the
 * review button shows. Each pass reads its source again and overwrites what was shown, so it can
 * be repeated freely. Interface handles left unset are skipped.
 */
#include "game/ui/LearnProgress.h"

#include <algorithm>

#include "engine/ui/LocalizedText.h"
#include "game/core/GameManager.h"
#include "game/core/StatementMemory.h"

namespace pelko {

void SubjectProgressRing::Refresh() {
    StatementMemory::Counts c = StatementMemory::Stored(subject);
    total_ = c.total;
    // The document as it is now counts, once it has arrived: new statements are still unseen.
    if (GameManager* gm = GameManager::Instance(); gm && gm->gameData)
        if (const auto* cat = gm->gameData->categories.Find(subject);
            cat && cat->categoryQuestins && !cat->categoryQuestins->Questions.empty())
            total_ = static_cast<int>(cat->categoryQuestins->Questions.size());
    // Clamped in this order so that known <= seen <= total holds even when the store counts more
    // than the document: 12 seen and 11 known against 10 questions become 10 and 10.
    seen_ = std::min(c.seen, total_);
    known_ = std::min(c.known, seen_);
    auto share = [this](int n) { return total_ > 0 ? static_cast<float>(n) / total_ : 0.0f; };
    if (seenFill) seenFill->SetFillAmount(share(seen_));
    if (knownFill) knownFill->SetFillAmount(share(known_));
    if (countText) countText->SetText(std::to_string(seen_));
}

void MissedStatementsList::Refresh() {
    shown_.clear();
    GameManager* gm = GameManager::Instance();
    static const std::vector<std::shared_ptr<Question>> kNone;
    const auto& missed = gm ? gm->missedThisGame() : kNone;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Row& row = rows[i];
        // A null entry hides its row and stays out of shown_, while later entries keep their own
        // rows.
        const bool used = i < missed.size() && missed[i];
        if (row.root) row.root->SetActive(used);
        if (!used) continue;
        const Question& q = *missed[i];
        shown_.push_back(q.QuestionDescription);
        if (row.statement) row.statement->SetText(q.QuestionDescription);
        if (row.truth) {
            auto* text = row.truth->gameObject().GetComponent<eng::LocalizedText>();
            if (!text) text = row.truth->gameObject().AddComponent<eng::LocalizedText>();
            text->SetPhrase(q.Answer ? "True" : "False");  // follows a change of language
            text->Refresh();
        }
        if (row.badge) row.badge->color = q.Answer ? eng::Hex(0x2eaa5c) : eng::Hex(0xe0474c);
    }
    // Cast before subtracting, as unsigned sizes would wrap: 3 missed in 5 rows gives -2 and hides
    // the text.
    const int more = static_cast<int>(missed.size()) - static_cast<int>(rows.size());
    if (moreText) {
        moreText->gameObject().SetActive(more > 0);
        if (more > 0) moreText->SetText("+" + std::to_string(more));
    }
}

void ReviewButtonToggle::OnEnable() {
    GameManager* gm = GameManager::Instance();
    if (button) button->SetActive(gm && !gm->missedThisGame().empty());
}

}  // namespace pelko
