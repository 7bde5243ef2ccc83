/*
 * Checks that the map enumerates in order of first insertion, keeps a key's place when its value
 * is replaced, throws on a missing key and names it, and copies independently. Each test builds
 * its own maps, so they share no state and can run in any order. Order is compared through
 * ToVector(), which turns the key and value views into plain vectors.
 */
#include "game/core/OrderedMap.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "game/core/GameSubjectType.h"

namespace {

using pelko::GameSubjectType;
using pelko::OrderedMap;

// Copies a range into a vector. The element type is taken from dereferencing begin() and decayed,
// so a view that yields const references still gives a vector of plain values.
template <class Range>
auto ToVector(const Range& range) {
    std::vector<std::decay_t<decltype(*range.begin())>> out;
    for (const auto& x : range) out.push_back(x);
    return out;
}

TEST(OrderedMapTest, EnumeratesInInsertionOrderNotKeyOrder) {
    OrderedMap<std::string, int> map;
    EXPECT_TRUE(map.empty());
    EXPECT_TRUE(map.Insert("zeta", 1));
    EXPECT_TRUE(map.Insert("alpha", 2));
    EXPECT_TRUE(map.Insert("mid", 3));

    EXPECT_EQ(map.size(), 3u);
    EXPECT_EQ(ToVector(map.Keys()), (std::vector<std::string>{"zeta", "alpha", "mid"}));
    EXPECT_EQ(ToVector(map.Values()), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(map.Keys()[1], "alpha");
    EXPECT_EQ(map.Values()[2], 3);

    std::vector<std::string> iterated;
    for (const auto& [key, value] : map) iterated.push_back(key + "=" + std::to_string(value));
    EXPECT_EQ(iterated, (std::vector<std::string>{"zeta=1", "alpha=2", "mid=3"}));
}

TEST(OrderedMapTest, ReplacingAValueKeepsItsPosition) {
    OrderedMap<int, std::string> map{{5, "five"}, {3, "three"}, {10, "ten"}};
    // False means the key was already there; the value is overwritten all the same.
    EXPECT_FALSE(map.Insert(3, std::string("THREE")));
    EXPECT_EQ(ToVector(map.Keys()), (std::vector<int>{5, 3, 10}));
    EXPECT_EQ(map[3], "THREE");

    // A duplicate in the initializer list behaves the same way.
    OrderedMap<int, int> dup{{1, 10}, {2, 20}, {1, 11}};
    EXPECT_EQ(ToVector(dup.Keys()), (std::vector<int>{1, 2}));
    EXPECT_EQ(dup[1], 11);
}

TEST(OrderedMapTest, LookupOfAMissingKeyThrowsAndNamesIt) {
    const OrderedMap<std::string, int> strings{{"Georgian", 1}};
    const OrderedMap<GameSubjectType, int> subjects{{GameSubjectType::ISTORIA, 1}};

    EXPECT_EQ(strings["Georgian"], 1);
    EXPECT_TRUE(strings.Contains("Georgian"));
    EXPECT_FALSE(strings.Contains("Latin"));
    EXPECT_EQ(strings.Find("Latin"), nullptr);
    ASSERT_NE(subjects.Find(GameSubjectType::ISTORIA), nullptr);

    try {
        (void)strings["Latin"];
        ADD_FAILURE() << "no throw";
    } catch (const std::out_of_range& e) {
        EXPECT_NE(std::string(e.what()).find("\"Latin\""), std::string::npos) << e.what();
    }
    try {
        (void)subjects[GameSubjectType::JANDACVA];
        ADD_FAILURE() << "no throw";
    } catch (const std::out_of_range& e) {
        // An enum key is reported by its enumerator's name, a string key above in quotes.
        EXPECT_NE(std::string(e.what()).find("JANDACVA"), std::string::npos) << e.what();
    }
    // Looking up never inserts.
    EXPECT_EQ(strings.size(), 1u);
}

TEST(OrderedMapTest, ValuesAreWritableInPlaceAndCopiesAreIndependent) {
    OrderedMap<std::string, int> map{{"b", 1}, {"a", 2}};
    for (auto& [key, value] : map) value *= 10;
    map["a"] += 1;
    *map.Find("b") += 2;
    // For b, 1 becomes 10 in the loop and 12 through Find(); for a, 2 becomes 20 and then 21.
    EXPECT_EQ(ToVector(map.Values()), (std::vector<int>{12, 21}));

    OrderedMap<std::string, int> copy = map;
    copy.Insert("c", 3);
    // Changes a key both maps hold, which would show in the original if they shared storage.
    copy["b"] = 0;
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(map["b"], 12);

    OrderedMap<std::string, int> assigned;
    assigned = copy;
    EXPECT_EQ(assigned, copy);
    assigned = std::move(copy);
    EXPECT_EQ(ToVector(assigned.Keys()), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(assigned["c"], 3);

    assigned.Clear();
    EXPECT_TRUE(assigned.empty());
    EXPECT_FALSE(assigned.Contains("a"));
    // A cleared map must have forgotten its old keys: "a" goes in as new, in first place.
    assigned.Insert("a", 1);
    EXPECT_EQ(ToVector(assigned.Keys()), (std::vector<std::string>{"a"}));
}

}  // namespace
