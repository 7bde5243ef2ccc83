/*
 * Checks the random helpers for lists and maps by replaying their draws. A second Random with the
 * same seed makes the draws a helper is expected to make, and the result is compared with what
 * those draws select. Where the number of draws matters, Marker takes one more value from each
 * stream, and they agree when both have advanced equally. Helpers called without a generator use
 * Random::Global(), so those tests seed it first.
 */
#include "game/core/ListExtensions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "game/core/OrderedMap.h"

namespace {

namespace LE = pelko::ListExtensions;
using eng::Random;

// A marker draw: equal streams give equal markers.
int Marker(Random& r) {
    // The wide range makes it very unlikely that two streams at different places agree by chance.
    // Calling this advances the stream.
    return r.Range(0, 1'000'000'000);
}

TEST(ListExtensionsTest, ShuffleOfTwoSwapsExactlyWhenTheDrawIsZero) {
    std::set<bool> outcomes;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        Random expected(seed);
        // This repeats the single draw Shuffle makes for two items, so its result foretells the
        // order: 0 swaps them, 1 leaves them.
        bool swap = expected.Range(0, 2) == 0;

        // The global source is seeded again for each pass, because earlier draws would otherwise
        // have moved it away from the expected stream.
        Random::Global().Seed(seed);
        std::vector<std::string> list{"first", "second"};
        LE::Shuffle(list);

        EXPECT_EQ(list, swap ? std::vector<std::string>({"second", "first"})
                             : std::vector<std::string>({"first", "second"}))
            << "seed " << seed;
        EXPECT_EQ(Marker(Random::Global()), Marker(expected)) << "one draw only";
        outcomes.insert(swap);
    }
    EXPECT_EQ(outcomes.size(), 2u) << "the seeds should cover both draws";
}

TEST(ListExtensionsTest, ShuffleDrawsOncePerStepWithShrinkingRanges) {
    // Draws expected for a list of n: [0, n), [0, n-1), ..., [0, 2); none for 0 or 1.
    for (int n : {0, 1, 2, 3, 5}) {
        SCOPED_TRACE(n);
        Random::Global().Seed(77);
        Random expected(77);
        // For n = 5 this draws with ranges 5, 4, 3 and 2. For 0 and 1 the loop does not run, so
        // Shuffle must leave the stream untouched.
        for (int range = n; range > 1; --range) expected.Range(0, range);

        std::vector<int> list(static_cast<std::size_t>(n), 0);
        LE::Shuffle(list);
        EXPECT_EQ(Marker(Random::Global()), Marker(expected));
    }
}

TEST(ListExtensionsTest, ShuffleIsAPermutationAndReachesEveryOrderOfThree) {
    std::set<std::array<char, 3>> seen;
    for (std::uint64_t seed = 0; seed < 300; ++seed) {
        Random random(seed);
        std::array<char, 3> list{'a', 'b', 'c'};
        LE::Shuffle(list, random);
        // A copy is sorted so that the shuffled order itself can still be recorded below.
        std::array<char, 3> sorted = list;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(sorted, (std::array<char, 3>{'a', 'b', 'c'})) << "seed " << seed;
        seen.insert(list);
    }
    // Three different items have 3 * 2 * 1 = 6 orders, and 300 seeds must reach them all.
    EXPECT_EQ(seen.size(), 6u);

    // A longer list keeps its multiset too.
    Random random(5);
    // The repeated 4 and 7 matter: losing one copy while doubling another would leave the size
    // right but fail the permutation check.
    std::vector<int> big{4, 4, 1, 9, 0, 7, 7, 7, 3, 2};
    std::vector<int> before = big;
    LE::Shuffle(big, random);
    EXPECT_TRUE(std::is_permutation(big.begin(), big.end(), before.begin()));
}

TEST(ListExtensionsTest, GetRandomElementPicksTheDrawnIndexOfAnyList) {
    std::vector<std::string> vec{"a", "b", "c", "d"};
    std::array<int, 3> arr{10, 20, 30};
    int carr[5] = {1, 2, 3, 4, 5};
    for (std::uint64_t seed = 0; seed < 20; ++seed) {
        Random expected(seed);
        Random random(seed);
        // Each pick may draw just once, or the later picks in this pass would be out of step. The
        // two sides use separate generators, so the order in which they are evaluated does not
        // matter.
        EXPECT_EQ(LE::GetRandomElement(vec, random), vec[expected.Range(0, 4)]);
        EXPECT_EQ(LE::GetRandomElement(arr, random), arr[expected.Range(0, 3)]);
        EXPECT_EQ(LE::GetRandomElement(carr, random), carr[expected.Range(0, 5)]);
    }
    // The global source by default.
    Random::Global().Seed(3);
    Random expected(3);
    EXPECT_EQ(LE::GetRandomElement(vec), vec[expected.Range(0, 4)]);
}

TEST(ListExtensionsTest, DictionaryPickersFollowTheAuthoredPositions) {
    // The keys are not in sorted order. A draw of 0 must give 30, the first one written, where a
    // sorted map would give 10.
    pelko::OrderedMap<int, std::string> ordered{{30, "thirty"}, {10, "ten"}, {20, "twenty"}};
    for (std::uint64_t seed = 0; seed < 20; ++seed) {
        Random expected(seed);
        Random random(seed);
        int r = expected.Range(0, 3);
        EXPECT_EQ(LE::GetRandomKey(ordered, random), ordered.Keys()[r]);
        r = expected.Range(0, 3);
        EXPECT_EQ(LE::GetRandomValue(ordered, random), ordered.Values()[r]);
    }
}

TEST(ListExtensionsTest, RandomKeyValuePairKeepsKeyAndValueTogether) {
    pelko::OrderedMap<int, std::string> ordered;
    std::map<std::string, int> sorted;
    for (int i = 0; i < 7; ++i) {
        // Each value can be worked out from its key, such as 6 and "v6", so a pair mixed from two
        // entries is caught without a lookup.
        ordered.Insert(i * 3, "v" + std::to_string(i * 3));
        sorted["k" + std::to_string(i)] = i;
    }
    std::set<int> orderedKeys;
    std::set<std::string> sortedKeys;
    for (std::uint64_t seed = 0; seed < 200; ++seed) {
        Random random(seed);
        auto [key, value] = LE::GetRandomKeyValuePair(ordered, random);
        EXPECT_EQ(value, "v" + std::to_string(key));
        orderedKeys.insert(key);
        auto [skey, svalue] = LE::GetRandomKeyValuePair(sorted, random);
        EXPECT_EQ(skey, "k" + std::to_string(svalue));
        sortedKeys.insert(skey);
    }
    // Seeing all seven keys shows that the picker reaches both ends of the map, not only the
    // middle.
    EXPECT_EQ(orderedKeys.size(), 7u);
    EXPECT_EQ(sortedKeys.size(), 7u);
}

TEST(ListExtensionsTest, EmptyCollectionsThrowInsteadOfIndexing) {
    Random random(1);
    std::vector<int> empty;
    pelko::OrderedMap<int, int> emptyMap;
    std::map<int, int> emptyStd;
    // An empty collection leaves no valid index to draw, so each picker must throw before it reads
    // an element.
    EXPECT_THROW(LE::GetRandomElement(empty, random), std::out_of_range);
    EXPECT_THROW(LE::GetRandomKey(emptyMap, random), std::out_of_range);
    EXPECT_THROW(LE::GetRandomValue(emptyStd, random), std::out_of_range);
    EXPECT_THROW(LE::GetRandomKeyValuePair(emptyMap, random), std::out_of_range);
    // Shuffling an empty list is fine.
    EXPECT_NO_THROW(LE::Shuffle(empty, random));
}

}  // namespace
