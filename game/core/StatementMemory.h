#pragma once
// What a player has met of a subject's statements, kept in the player's store across launches.
//
// Every statement of a subject is asked once before any is asked again: the subject keeps its
// own shuffled order and marks each statement answered in the current pass; when all are, a new
// pass is shuffled. A statement answered wrongly (or timed out) comes back two games of its
// subject later, then five, until it has been answered right twice in a row; then it rejoins
// the order. Statements are known by their words, not their place, so an edited document keeps
// what the player has met, new statements slot in among the unseen ones, and removed ones are
// forgotten. The Georgian text and its Latin transliteration are the same statement.
//
// The store holds one text per subject under "Statements.<SUBJECT>"; an older store without it
// starts empty. Writes join the caller's transaction (the answer that changed it).
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/core/Random.h"
#include "game/core/GameSubjectType.h"

namespace pelko {

class StatementMemory {
public:
    static constexpr int kFirstReturn = 2;   // games of the subject after a miss
    static constexpr int kSecondReturn = 5;  // after the first right answer that follows
    static constexpr int kRightToKnow = 2;   // right answers in a row that make it known

    // The subject's statements (their texts, in document order) and what the store remembers
    // of them; `random` shuffles the order of what it has not met (the game's seeded source).
    StatementMemory(GameSubjectType subject, const std::vector<std::string>& statements,
                    eng::Random& random);

    // A game of the subject begins: returns become due by the games counted here.
    void BeginGame();
    // The index (into the statements given) of the next to ask: a due return first, then the
    // first of the order not answered in this pass; none is asked twice in one game while
    // another is left. -1 when there are no statements.
    int Next();
    // The player answered statement `index`; stored at once.
    void Record(int index, bool right);

    int Seen() const;
    int Known() const;
    int Total() const { return static_cast<int>(items_.size()); }
    int Games() const { return games_; }
    // Whether `index` waits to come back, and in which game of the subject it is due.
    bool InReview(int index) const;
    int DueGame(int index) const;

    // What the picker shows without the documents at hand: the stored counts.
    struct Counts {
        int seen = 0;
        int known = 0;
        int total = 0;
    };
    static Counts Stored(GameSubjectType subject);

    // The same key for a Georgian statement and its Latin transliteration.
    static std::string KeyOf(std::string_view statement);
    static std::string StoreKey(GameSubjectType subject);

private:
    struct Item {
        std::string key;
        int index = -1;     // into the statements given
        bool pass = false;  // answered in the current pass of the order
        bool seen = false;  // ever answered
        int streak = 0;     // right answers in a row, at most kRightToKnow
        int review = 0;     // 0: in the order; 1: due after a miss; 2: due after one right
        int due = 0;        // the game of the subject in which it comes back
    };
    void Save() const;
    void NewPass();
    Item* ItemOf(int index);
    const Item* ItemOf(int index) const;

    GameSubjectType subject_;
    eng::Random& random_;
    std::vector<Item> items_;   // in the order of the current pass
    std::vector<int> byIndex_;  // statement index -> position in items_
    std::unordered_set<int> askedThisGame_;
    int games_ = 0;
};

}  // namespace pelko
