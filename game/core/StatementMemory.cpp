/*
 * Decides which statement of a subject is asked next and keeps the player's progress in Prefs. The
 * constructor joins the stored items to the current statements through a hash of their text; after
 * that Next picks an index, and Record takes the answer, reschedules the item and saves. Review
 * dates are game numbers, so BeginGame must advance the counter for them to fall due. items_ holds
 * the asking order, and byIndex_ maps a statement's index to its place there, so each reordering
 * has to rebuild that map.
 */
#include "game/core/StatementMemory.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/json/Json.h"
#include "engine/prefs/Prefs.h"
#include "engine/text/Utf8.h"
#include "game/core/ListExtensions.h"

namespace pelko {
namespace {

constexpr int kFormat = 1;
// Flags are stored as one number: 3 means answered in this pass and seen.
constexpr int kPassBit = 1;
constexpr int kSeenBit = 2;

// The Latin letters the transliteration writes for ა..ჰ (U+10D0..U+10F0).
constexpr const char* kLatin[] = {"a",  "b", "g",  "d",  "e",  "v",  "z", "t",  "i", "k", "l",
                                  "m",  "n", "o",  "p",  "zh", "r",  "s", "t",  "u", "f", "q",
                                  "gh", "y", "sh", "ch", "c",  "dz", "w", "ch", "x", "j", "h"};


}  // namespace

// The same statement in Georgian or Latin letters gets the same key: "და" and "Da!" both fold to
// "da" before hashing. Changing the folding or the hash changes the keys, and stored progress no
// longer matches.
std::string StatementMemory::KeyOf(std::string_view s) {
    // Letters and digits only, in Latin letters and lower case: the transliteration keeps
    // everything else as it is and only changes letters and the case of sentence starts.
    std::string folded;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // Number of continuation bytes announced by the UTF-8 lead byte; -1 marks a byte that
        // cannot start a character. Such a byte, or a sequence cut off by the end of the text, is
        // skipped one byte at a time.
        int extra = c < 0x80           ? 0
                    : (c >> 5) == 0x6  ? 1
                    : (c >> 4) == 0xE  ? 2
                    : (c >> 3) == 0x1E ? 3
                                       : -1;
        if (extra < 0 || i + extra >= s.size()) {
            ++i;
            continue;
        }
        // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or
        // three continuation bytes.
        char32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
        for (int k = 1; k <= extra; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        i += extra + 1;
        if (cp >= 0x1C90 && cp <= 0x1CBF) cp -= 0x1C90 - 0x10D0;  // Mtavruli capitals
        if (cp >= U'A' && cp <= U'Z') cp += 32;
        if (cp >= 0x10D0 && cp <= 0x10F0) {
            folded += kLatin[cp - 0x10D0];
        } else if ((cp >= U'a' && cp <= U'z') || (cp >= U'0' && cp <= U'9')) {
            folded += static_cast<char>(cp);
        } else if (cp >= 0x80 && !(cp >= 0x2000 && cp <= 0x206F) && !(cp >= 0xA0 && cp <= 0xBF)) {
            eng::utf8::Append(folded, cp);  // other letters pass the transliteration unchanged
        }
    }
    // FNV-1a, 64 bits: short keys keep the stored text small.
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : folded) {
        h ^= c;
        h *= 1099511628211ull;
    }
    // Sixteen zero-padded digits and the terminator.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}

std::string StatementMemory::StoreKey(GameSubjectType subject) {
    return "Statements." + ToString(subject);
}

namespace {

// The stored items in their order; an unreadable text reads as nothing (and says so).
struct StoredItem {
    std::string key;
    // review is 0 outside review, 1 after a wrong answer and 2 after a right answer that does not
    // yet end the review; due is the game number from which the item may return.
    int flags = 0, streak = 0, review = 0, due = 0;
};
struct StoredState {
    int games = 0;
    std::vector<StoredItem> items;
};

// An entry of the wrong shape is skipped alone, but a wrong type inside a well-shaped entry throws
// and discards the whole subject, including the game count.
StoredState ReadStored(GameSubjectType subject) {
    StoredState out;
    const std::string key = StatementMemory::StoreKey(subject);
    if (!eng::Prefs::HasKey(key)) return out;  // an older store: nothing met yet
    const std::string text = eng::Prefs::GetString(key);
    try {
        eng::ordered_json doc = eng::ordered_json::parse(text);
        if (!doc.is_object() || doc.value("v", 0) != kFormat) throw std::runtime_error("format");
        out.games = std::max(0, doc.value("games", 0));
        for (const auto& it : doc.at("items")) {
            if (!it.is_array() || it.size() != 5 || !it[0].is_string()) continue;
            StoredItem s{it[0].get<std::string>(), it[1].get<int>(), it[2].get<int>(),
                         it[3].get<int>(), it[4].get<int>()};
            s.streak = std::clamp(s.streak, 0, StatementMemory::kRightToKnow);
            s.review = std::clamp(s.review, 0, 2);
            out.items.push_back(std::move(s));
        }
    } catch (const std::exception&) {
        eng::Log::Warning("StatementMemory: the stored progress of " + ToString(subject) +
                          " is unreadable; the subject starts afresh");
        return StoredState{};
    }
    return out;
}

}  // namespace

StatementMemory::StatementMemory(GameSubjectType subject,
                                 const std::vector<std::string>& statements, eng::Random& random)
    : subject_(subject), random_(random) {
    // Keys of the current statements; a text given twice gets a second key of its own.
    std::unordered_map<std::string, int> indexOf;
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < statements.size(); ++i) {
        // Keys are hexadecimal, so an added "+" cannot collide with another hash. Three equal
        // texts get k, k+ and k++ in document order.
        std::string k = KeyOf(statements[i]);
        while (indexOf.count(k)) k += "+";
        indexOf.emplace(k, static_cast<int>(i));
        keys.push_back(k);
    }
    StoredState stored = ReadStored(subject);
    games_ = stored.games;
    std::vector<bool> placed(statements.size(), false);
    for (const StoredItem& s : stored.items) {
        auto at = indexOf.find(s.key);
        // The placed test also drops a key stored twice, so each statement has exactly one item.
        if (at == indexOf.end() || placed[static_cast<std::size_t>(at->second)])
            continue;  // a statement no longer in the document is forgotten
        placed[static_cast<std::size_t>(at->second)] = true;
        items_.push_back({s.key, at->second, (s.flags & kPassBit) != 0, (s.flags & kSeenBit) != 0,
                          s.streak, s.review, s.due});
    }
    // What the store has not met slots in at random places among the rest: as the first pass
    // of a fresh store, a shuffle.
    for (std::size_t i = 0; i < statements.size(); ++i) {
        if (placed[i]) continue;
        // Three items offer four places, the end included, hence size + 1.
        int at = random_.Range(0, static_cast<int>(items_.size()) + 1);
        items_.insert(items_.begin() + at, Item{keys[i], static_cast<int>(i)});
    }
    // Built only after the inserts, since each one shifts the positions behind it.
    byIndex_.assign(statements.size(), -1);
    for (std::size_t p = 0; p < items_.size(); ++p)
        byIndex_[static_cast<std::size_t>(items_[p].index)] = static_cast<int>(p);
}

// The pointer leads into items_ and refers to another statement once the items are shuffled.
StatementMemory::Item* StatementMemory::ItemOf(int index) {
    if (index < 0 || index >= static_cast<int>(byIndex_.size())) return nullptr;
    int p = byIndex_[static_cast<std::size_t>(index)];
    return p < 0 ? nullptr : &items_[static_cast<std::size_t>(p)];
}

const StatementMemory::Item* StatementMemory::ItemOf(int index) const {
    return const_cast<StatementMemory*>(this)->ItemOf(index);
}

void StatementMemory::BeginGame() {
    games_ += 1;
    askedThisGame_.clear();
    Save();
}

// Only the pass marks are cleared; streaks and reviews carry over into the new order.
void StatementMemory::NewPass() {
    ListExtensions::Shuffle(items_, random_);
    for (std::size_t p = 0; p < items_.size(); ++p) {
        items_[p].pass = false;
        byIndex_[static_cast<std::size_t>(items_[p].index)] = static_cast<int>(p);
    }
}

int StatementMemory::Next() {
    if (items_.empty()) return -1;
    auto pick = [this](Item& it) {
        askedThisGame_.insert(it.index);
        return it.index;
    };
    // The first round respects what this game has already asked. If it finds nothing, the set is
    // cleared and the second round may repeat statements.
    for (int round = 0; round < 2; ++round) {
        // Due reviews go ahead of the normal order; among several, the place in items_ decides,
        // not the earliest due game.
        for (Item& it : items_)
            if (it.review > 0 && it.due <= games_ && !askedThisGame_.count(it.index))
                return pick(it);
        for (Item& it : items_)
            if (!it.pass && it.review == 0 && !askedThisGame_.count(it.index)) return pick(it);
        // Every statement of the order answered in this pass: the next pass begins.
        bool exhausted = std::none_of(items_.begin(), items_.end(),
                                      [](const Item& it) { return !it.pass && it.review == 0; });
        // Items in review do not hold up a new pass. After the shuffle, statements already asked
        // in this game are still passed over.
        if (exhausted) {
            NewPass();
            for (Item& it : items_)
                if (it.review == 0 && !askedThisGame_.count(it.index)) return pick(it);
        }
        // A game longer than the subject: it starts over rather than run dry.
        askedThisGame_.clear();
    }
    // Reached only when every item is in review and none is due yet; the first is then asked
    // early.
    return pick(items_.front());
}

void StatementMemory::Record(int index, bool right) {
    Item* it = ItemOf(index);
    if (!it) return;
    it->seen = true;
    // A wrong answer also completes the item for this pass, as it comes back through review
    // instead.
    it->pass = true;
    if (right) {
        it->streak = std::min(it->streak + 1, kRightToKnow);
        // After a mistake the streak restarts at 0, so leaving review takes kRightToKnow right
        // answers in a row. The pass mark stays set, so the item then waits for the next pass.
        if (it->review > 0) {
            if (it->streak >= kRightToKnow) {
                it->review = 0;  // known: back in the order
            } else {
                it->review = 2;
                it->due = games_ + kSecondReturn;
            }
        }
    } else {
        it->streak = 0;
        it->review = 1;
        it->due = games_ + kFirstReturn;
    }
    Save();
}

int StatementMemory::Seen() const {
    return static_cast<int>(
        std::count_if(items_.begin(), items_.end(), [](const Item& it) { return it.seen; }));
}

int StatementMemory::Known() const {
    return static_cast<int>(std::count_if(
        items_.begin(), items_.end(), [](const Item& it) { return it.streak >= kRightToKnow; }));
}

bool StatementMemory::InReview(int index) const {
    const Item* it = ItemOf(index);
    return it && it->review > 0;
}

// Gives 0 both for an index out of range and for a statement not in review.
int StatementMemory::DueGame(int index) const {
    const Item* it = ItemOf(index);
    return it && it->review > 0 ? it->due : 0;
}

// The array keeps the order of items_, so a later session resumes the same pass. The five fields
// must match the positions ReadStored reads: a new statement answered right once is stored as
// [key, 3, 1, 0, 0].
void StatementMemory::Save() const {
    eng::ordered_json items = eng::ordered_json::array();
    for (const Item& it : items_)
        items.push_back({it.key, (it.pass ? kPassBit : 0) | (it.seen ? kSeenBit : 0), it.streak,
                         it.review, it.due});
    eng::ordered_json doc = {{"v", kFormat}, {"games", games_}, {"items", std::move(items)}};
    eng::Prefs::SetString(StoreKey(subject_), doc.dump());
}

// Counts straight from the store without the statement list, so total is the number of items last
// saved, and 0 for a subject with nothing stored.
StatementMemory::Counts StatementMemory::Stored(GameSubjectType subject) {
    Counts c;
    for (const StoredItem& s : ReadStored(subject).items) {
        c.total += 1;
        c.seen += (s.flags & kSeenBit) ? 1 : 0;
        c.known += s.streak >= kRightToKnow ? 1 : 0;
    }
    return c;
}

}  // namespace pelko
