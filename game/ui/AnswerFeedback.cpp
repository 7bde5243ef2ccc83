/*
 * Plays the response to an answer as short tweens on handles that may be empty or lose their
 * object, so each step checks its handle first. Right flashes and lets the points and coins float
 * up through Rise; Wrong flashes and shakes, and ShowTruth adds the truth card to that. Each
 * effect kills its object's running tweens before it starts, so answers in quick succession don't
 * fight over one object. Places to return to are recorded before the first move, and Clear stops
 * and hides what is still showing.
 */
#include "game/ui/AnswerFeedback.h"

#include <cmath>
#include <memory>

#include "engine/core/Tween.h"
#include "engine/ui/LocalizedText.h"
#include "engine/ui/UiTweens.h"
#include "game/core/AppData.h"

namespace pelko {
namespace {

void SetPhrase(const eng::Handle<eng::UiText>& text, const std::string& phrase) {
    if (!text) return;
    auto* loc = text->gameObject().GetComponent<eng::LocalizedText>();
    if (!loc) loc = text->gameObject().AddComponent<eng::LocalizedText>();
    loc->SetPhrase(phrase);
    loc->Refresh();
}

eng::RectTransform* Rt(eng::GameObject& o) {
    return o.GetComponent<eng::RectTransform>();
}

}  // namespace

void AnswerFeedback::Flash(eng::Color c) {
    // Less motion: no flash at all; the floating points and the truth card still tell.
    if (!flash || AppData::ReducedMotion()) return;
    // An older fade left running would keep lowering the alpha, and its completion would hide the
    // panel in the middle of this flash.
    eng::Tweens::KillAll(&flash->gameObject());
    flash->gameObject().SetActive(true);
    flash->color = c;
    flash->SetAlpha(0.32f);
    // The callback holds a handle, not the panel itself, because the panel may be gone by the time
    // the fade ends.
    eng::Handle<eng::UiPanel> f = flash;
    eng::Tweens::Fade(*flash, 0.0f, 0.45f).OnComplete([f] {
        if (f) f->gameObject().SetActive(false);
    });
}

// Moves `mover` and fades `text`, which may be separate objects: the coin float moves as a whole
// while its number fades. With a rise of 70, progress 0.75 puts it 52.5 above the start at half
// opacity.
void AnswerFeedback::Rise(eng::UiText& text, eng::GameObject& mover, glm::vec2 start) {
    eng::RectTransform* rt = Rt(mover);
    if (!rt) return;
    eng::Tweens::KillAll(&mover);
    mover.SetActive(true);
    rt->SetAnchoredPosition(start);
    text.SetAlpha(1.0f);
    // The getter and the setter share this value, and it has to outlive the call, so both lambdas
    // own it.
    auto progress = std::make_shared<float>(0.0f);
    eng::Handle<eng::GameObject> m = &mover;
    eng::Handle<eng::UiText> t = &text;
    float rise = floatRise;
    eng::Tweens::To<float>(
        &mover, [progress] { return *progress; },
        [progress, m, t, start, rise](float v) {
            *progress = v;
            if (!m || !t) return;
            if (eng::RectTransform* r = m->GetComponent<eng::RectTransform>())
                r->SetAnchoredPosition(start + glm::vec2(0.0f, rise * v));
            // Holds, then fades over the last half.
            t->SetAlpha(v < 0.5f ? 1.0f : 1.0f - (v - 0.5f) * 2.0f);
        },
        1.0f, floatSeconds)
        .OnComplete([m] {
            if (m) m->SetActive(false);
        });
}

void AnswerFeedback::Shake(eng::GameObject& target) {
    eng::RectTransform* rt = Rt(target);
    if (!rt || AppData::ReducedMotion()) return;
    eng::Tweens::KillAll(&target, true);
    // Read only after the older shake is killed: a place taken in mid-swing would become the new
    // home and the target would drift with repeated misses.
    glm::vec2 home = rt->AnchoredPosition();
    auto progress = std::make_shared<float>(0.0f);
    eng::Handle<eng::GameObject> h = &target;
    eng::Tweens::To<float>(
        &target, [progress] { return *progress; },
        [progress, h, home](float v) {
            *progress = v;
            if (!h) return;
            if (eng::RectTransform* r = h->GetComponent<eng::RectTransform>()) {
                // Three swings that die away.
                float dx = std::sin(v * 6.0f * 3.14159265f) * 14.0f * (1.0f - v);
                // At v = 1/12 the sine peaks and dx is about 12.8; at v = 1 the last factor is 0,
                // so the swing ends at home.
                r->SetAnchoredPosition(home + glm::vec2(dx, 0.0f));
            }
        },
        1.0f, 0.42f)
        .OnComplete([h, home] {
            if (!h) return;
            if (eng::RectTransform* r = h->GetComponent<eng::RectTransform>())
                r->SetAnchoredPosition(home);
        });
}

void AnswerFeedback::Right(int points, int coins) {
    // The starts are read once, before the first Rise moves anything; read later, they could be a
    // place halfway up. The handles must be set by then, as an empty one leaves its start at zero.
    if (!homesKnown_) {
        if (pointsText) pointsStart_ = pointsText->rectTransform().AnchoredPosition();
        if (coinFloat && Rt(*coinFloat)) coinStart_ = Rt(*coinFloat)->AnchoredPosition();
        homesKnown_ = true;
    }
    Flash(rightColor);
    if (pointsText && points > 0) {
        pointsText->SetText("+" + std::to_string(points));
        Rise(*pointsText, pointsText->gameObject(), pointsStart_);
    }
    if (coinFloat && coinText && coins > 0) {
        coinText->SetText("+" + std::to_string(coins));
        Rise(*coinText, *coinFloat, coinStart_);
    }
}

void AnswerFeedback::Wrong() {
    Flash(wrongColor);
    if (shakeTarget) Shake(*shakeTarget);
}

void AnswerFeedback::ShowTruth(const Question& question, bool timeOut) {
    // Comes before the panel check, so a miss still flashes and shakes without a truth card.
    Wrong();
    if (!truthPanel) return;
    SetPhrase(truthTitle, timeOut ? "TimeIsUp" : "WrongAnswer");
    if (truthStatement) truthStatement->SetText(question.QuestionDescription);
    SetPhrase(truthWord, question.Answer ? "True" : "False");
    // The colour follows the statement's own truth, not the player's result: a true statement
    // answered wrongly gets the green stamp.
    if (truthStamp) truthStamp->color = question.Answer ? rightColor : wrongColor;
    truthPanel->SetActive(true);
    // The card drops in a little, so the eye follows it from the question's place.
    if (truthCard && Rt(*truthCard)) {
        eng::RectTransform* rt = Rt(*truthCard);
        eng::Tweens::KillAll(truthCard.Get(), true);
        if (cardHome_ == glm::vec2(0.0f)) cardHome_ = rt->AnchoredPosition();
        if (AppData::ReducedMotion()) {
            rt->SetAnchoredPosition(cardHome_);  // it simply appears where it stays
        } else {
            rt->SetAnchoredPosition(cardHome_ + glm::vec2(0.0f, 24.0f));
            eng::Tweens::AnchorMove(*rt, cardHome_, 0.18f);
        }
    }
}

void AnswerFeedback::HideTruth() {
    if (truthPanel) truthPanel->SetActive(false);
}

void AnswerFeedback::Clear() {
    HideTruth();
    if (flash) {
        eng::Tweens::KillAll(&flash->gameObject());
        flash->gameObject().SetActive(false);
    }
    // The floats stay where they stopped; Rise sets position and opacity afresh next time.
    if (pointsText) {
        eng::Tweens::KillAll(&pointsText->gameObject());
        pointsText->gameObject().SetActive(false);
    }
    if (coinFloat) {
        eng::Tweens::KillAll(coinFloat.Get());
        coinFloat->SetActive(false);
    }
    if (shakeTarget) eng::Tweens::KillAll(shakeTarget.Get(), true);
}

}  // namespace pelko
