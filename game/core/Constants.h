/*
 * Gathers the names and numbers that separate parts of the game must spell alike. The string views
 * refer to literals, so they need no construction and stay valid for the whole run. AppData takes
 * its preference keys from here, and the boss classes take the animation names they play and list
 * among their needs. Changing a value therefore changes what is looked up, while renaming an
 * identifier does not.
 */
#pragma once
// Names shared by the whole game: object tags, layers, animation names, preference keys,
// language names and the two greeting texts.
#include <cstdint>
#include <string>
#include <string_view>

namespace pelko {

class Constants {
public:
    // The class serves only as a named scope, so no object of it can be made.
    Constants() = delete;

    // Object tags.
    static constexpr std::string_view UntaggedTag = "Untagged";
    static constexpr std::string_view FinishTag = "Finish";
    static constexpr std::string_view PlayerTag = "Player";
    // Not compile-time constants: set once when the class is first used.
    static const std::string MessageTag;  // the hero's collision with it opens a question
    // Both string tags are defined in Constants.cpp and built at run time. A static initializer in
    // another source file must not rely on them being ready, whereas the views here can be used at
    // any time.
    static const std::string BossTag;

    // Layer numbers; the scene's layer table must match.
    static constexpr std::int32_t DefaultLayer = 0;
    static constexpr std::int32_t IgnoreRaycastlayer = 2;
    static constexpr std::int32_t Waterlayer = 4;
    static constexpr std::int32_t UIlayer = 5;
    static constexpr std::int32_t Headlayer = 8;
    static constexpr std::int32_t Newslayer = 9;
    static constexpr std::int32_t Pelkolayer = 10;
    // The numbers have gaps (1, 3, 6 and 7 have no name here), so do not treat them as a
    // continuous range.
    static constexpr std::int32_t Roadlayer = 11;

    // Animations of the hero.
    static constexpr std::string_view PelkoWalkAnim = "walk";
    static constexpr std::string_view PelkoDeathAnim = "turnover";
    static constexpr std::string_view PelkoHeadExplodeAnim = "ReedBoom";
    static constexpr std::string_view PelkoVictoryRunAnim = "Run";
    static constexpr std::string_view PelkoHitDeathAnim = "Max_down";
    static constexpr std::string_view PelkoBombDeathAnim = "Brakov_boom";
    static constexpr std::string_view PelkoRunScaredAnim = "Run_scary";
    static constexpr std::string_view PelkoRunToWalkAnim = "Run_Walk";
    static constexpr std::string_view PelkoSitAnim = "sit";
    static constexpr std::string_view PelkoSitUpAnim = "Sit_up";
    static constexpr std::string_view PelkoSitDownAnim = "Sit_Down";
    static constexpr std::string_view PelkoExplotionPreBoom = "PreBoom";
    static constexpr std::string_view PelkoExplotionAfterBoom = "After_Boom";

    // Animations of the bosses and of small animated objects.
    static constexpr std::string_view BossEnterAnim = "Enter";
    static constexpr std::string_view BossGoToIdleAnim = "GoToIdle";
    static constexpr std::string_view BossIdleAnim = "Idle";
    static constexpr std::string_view BossVictoryAnim = "Victory";
    static constexpr std::string_view VictoryIdleAnim = "Victory_idle";
    // Not only for shots: Zemlar plays it during both his chase and his flight.
    static constexpr std::string_view BossShootAnim = "Shoot";
    static constexpr std::string_view BossDeathAnim = "Death";
    // The value has a small d, unlike the identifier. Smegol plays it just before the base defeat
    // begins.
    static constexpr std::string_view PreDeath = "Predeath";
    static constexpr std::string_view BrakovPlaneFly = "Fly";
    static constexpr std::string_view BrakovPlaneBombDrop = "Bomb_drop";
    static constexpr std::string_view BrakovPlaneFlyNoBomb = "Fly_no_bomb";
    // The same text as BossEnterAnim. Several names here share a value, as the "Idle" and "Run"
    // ones do, so the text alone does not tell whose animation it is.
    static constexpr std::string_view AlienShipEnter = "Enter";
    static constexpr std::string_view AlienShipDown = "Down";
    static constexpr std::string_view AlienShipUP = "UP";
    static constexpr std::string_view AlienShipEnterAlone = "Enter_Alone";
    static constexpr std::string_view AlienShipUpSitting = "UP_Sitting";
    static constexpr std::string_view DrEvilSmallIdle = "Idle";
    static constexpr std::string_view DrEvilSmallRun = "Run";
    static constexpr std::string_view LariIdle = "Idle";
    static constexpr std::string_view LariFall = "Jamp";

    // Keys of the preferences store.
    static constexpr std::string_view CurrentLevelPrefsTag = "CurrentLevel";
    // AppData writes this one as decimal text but also reads a number stored under it. Changing
    // any key in this group leaves the values saved under the old one unread.
    static constexpr std::string_view CurrentMoneyPrefsTag = "CurrentMoney";
    static constexpr std::string_view lastSelectedItemIndexPrefsTag = "lastSelectedItemIndex";
    static constexpr std::string_view ItemUnlockStatusPrefsTag = "ItemUnlockStatus";
    // An absent key reads as 1, so a fresh store counts as a first run until 0 is written.
    static constexpr std::string_view IsFirstRunPrefsTag = "FirstRun";
    // Stored as a float, with 1.0 when absent; the vibration key below holds an int, 1 or 0.
    static constexpr std::string_view SoundStatePrefsTag = "Sound";
    static constexpr std::string_view VibrationPrefsTag = "Vibration";
    // AppData raises negative values to 0 before storing them here, and does the same for
    // BossesDefeated and the combo counts.
    static constexpr std::string_view ExtraHealthsCountPrefsTag = "ExtraHealths";
    static constexpr std::string_view CorrectAnswersCountPrefsTag = "CorrectAnswers";
    static constexpr std::string_view WrongAnswersCountPrefsTag = "WrongAnswers";
    static constexpr std::string_view CurrentLanguagePrefsTag = "CurrentLanguage";
    static constexpr std::string_view BossesDefeatedAchievementsPrefsTag = "BossesDefeated";
    // A prefix: the milestone's ComboText follows it.
    static constexpr std::string_view ComboDataHeader = "ComboData_";
    // Name of a remote setting.
    static constexpr std::string_view UseAdsRemoteSetting = "UseAds";

    // Languages as the localization package names them.
    static constexpr std::string_view GeorgianLanguageName = "Georgian";
    static constexpr std::string_view ArmenianLanguageName = "Armenian";
    static constexpr std::string_view AzerbaijaniLanguageName = "Azerbaijani";

    // Greetings; {0} is the player's name.
    static constexpr std::string_view introTextGeorgian =
        "ვაა {0},\n\n"
        "პელკოს დიდი თავი აქვს და მისი დამძიმება ყალბი ამბებითა და ჭორებით არ შეიძლება. "
        "რაც უფრო მეტ ტყუილს დაიჯერებ, მით უფრო მძიმდება თავი, სანამ ბოლოს პატრონს არ "
        "გადაწონის და არ წააქცევს. ძველი ნათქვამია: სახელი ბედისწერააო. პელკო თავისი "
        "სახელის ღირსია, შენ კი ნუ წააქცევ შენს თავს!";
    // The greeting above in Latin letters; keep the two in step, including {0} and the blank line
    // after it. The adjacent literals join into one text, so the space ending a piece is what
    // separates its last word from the next piece.
    static constexpr std::string_view introTextLatin =
        "vaa {0},\n\n"
        "pelkos didi tavi aqvs da misi damdzimeba yalbi ambebita da chorebit ar sheidzleba. "
        "rac ufro met tyuils daijereb, mit ufro mdzimdeba tavi, sanam bolos patrons ar "
        "gadawonis da ar waaqcevs. dzveli natqvamia: saxeli bedisweraao. pelko tavisi "
        "saxelis ghirsia, shen ki nu waaqcev shens tavs!";
};

}  // namespace pelko
