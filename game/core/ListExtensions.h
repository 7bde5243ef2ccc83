#pragma once
// In-place shuffle and random pickers over lists, arrays and dictionaries. Every draw is an
// integer range [0, count) of the engine's random source (the global one unless given).
#include <climits>
#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/core/Random.h"

namespace pelko::ListExtensions {

namespace detail {
// An empty collection is the caller's fault; say so instead of indexing past the end.
inline int DrawIndex(std::size_t count, const char* operation, eng::Random& random) {
    if (count == 0) {
        throw std::out_of_range(std::string("ListExtensions::") + operation +
                                ": the collection is empty");
    }
    if (count > static_cast<std::size_t>(INT_MAX)) {
        throw std::length_error(std::string("ListExtensions::") + operation +
                                ": the collection is too large");
    }
    return random.Range(0, static_cast<int>(count));
}
}  // namespace detail

// Fisher-Yates from the back: while n > 1 draw k in [0, n), decrease n, swap k and n.
// 0 or 1 elements draw nothing.
template <class List>
void Shuffle(List& list, eng::Random& random = eng::Random::Global()) {
    auto count = std::size(list);
    if (count > static_cast<decltype(count)>(INT_MAX)) {
        throw std::length_error("ListExtensions::Shuffle: the list is too large");
    }
    int n = static_cast<int>(count);
    while (n > 1) {
        int k = random.Range(0, n);
        n--;
        if (k != n) {
            using std::swap;
            swap(list[static_cast<std::size_t>(k)], list[static_cast<std::size_t>(n)]);
        }
    }
}

// Any indexable collection: std::vector, std::array, a C array.
template <class List>
decltype(auto) GetRandomElement(List& list, eng::Random& random = eng::Random::Global()) {
    int r = detail::DrawIndex(std::size(list), "GetRandomElement", random);
    return list[static_cast<std::size_t>(r)];
}

// Dictionaries: OrderedMap (positions in authored order) or any std::map-like container.
template <class Map>
typename Map::key_type GetRandomKey(const Map& map, eng::Random& random = eng::Random::Global()) {
    int r = detail::DrawIndex(map.size(), "GetRandomKey", random);
    return std::next(map.begin(), r)->first;
}

template <class Map>
auto& GetRandomValue(Map& map, eng::Random& random = eng::Random::Global()) {
    int r = detail::DrawIndex(map.size(), "GetRandomValue", random);
    return std::next(map.begin(), r)->second;
}

// One draw picks the position; key and value come from the same entry.
template <class Map>
std::pair<typename Map::key_type, typename Map::mapped_type> GetRandomKeyValuePair(
    const Map& map, eng::Random& random = eng::Random::Global()) {
    int r = detail::DrawIndex(map.size(), "GetRandomKeyValuePair", random);
    auto it = std::next(map.begin(), r);
    return {it->first, it->second};
}

}  // namespace pelko::ListExtensions
