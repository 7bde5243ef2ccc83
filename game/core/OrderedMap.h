#pragma once
// The designer-editable dictionary: hash lookup by key, enumerated in the order the entries
// were authored (inserted). Iteration yields std::pair<const K, V>&, as std::map does.
#include <concepts>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <ranges>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pelko {

template <class K, class V, class Hash = std::hash<K>, class KeyEqual = std::equal_to<K>>
class OrderedMap {
public:
    using key_type = K;
    using mapped_type = V;
    using value_type = std::pair<const K, V>;
    using size_type = std::size_t;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    OrderedMap() = default;
    // Later duplicates replace the value of the first, as Insert does.
    OrderedMap(std::initializer_list<std::pair<K, V>> entries) {
        for (const auto& [key, value] : entries) Insert(key, value);
    }
    OrderedMap(const OrderedMap&) = default;
    OrderedMap(OrderedMap&&) noexcept = default;
    // The keys are const, so assignment swaps whole storage instead of assigning entries.
    OrderedMap& operator=(OrderedMap other) noexcept {
        swap(other);
        return *this;
    }
    ~OrderedMap() = default;

    void swap(OrderedMap& other) noexcept {
        entries_.swap(other.entries_);
        index_.swap(other.index_);
    }

    size_type size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    bool Contains(const K& key) const { return index_.find(key) != index_.end(); }

    // nullptr when absent.
    const V* Find(const K& key) const {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    V* Find(const K& key) {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }

    // Lookup that never inserts: a missing key throws std::out_of_range naming the key.
    const V& operator[](const K& key) const { return At(key); }
    V& operator[](const K& key) { return At(key); }
    const V& At(const K& key) const {
        if (const V* v = Find(key)) return *v;
        throw std::out_of_range("OrderedMap: no entry for key " + KeyText(key));
    }
    V& At(const K& key) {
        if (V* v = Find(key)) return *v;
        throw std::out_of_range("OrderedMap: no entry for key " + KeyText(key));
    }

    // Adds at the end, or replaces the value of an existing key in its original position.
    // Returns true when the key is new.
    template <class VV>
    bool Insert(const K& key, VV&& value) {
        if (V* existing = Find(key)) {
            *existing = std::forward<VV>(value);
            return false;
        }
        entries_.emplace_back(key, std::forward<VV>(value));
        try {
            index_.emplace(entries_.back().first, entries_.size() - 1);
        } catch (...) {
            entries_.pop_back();
            throw;
        }
        return true;
    }

    void Clear() {
        entries_.clear();
        index_.clear();
    }

    // Random-access views in authored order.
    auto Keys() const { return entries_ | std::views::keys; }
    auto Values() const { return entries_ | std::views::values; }
    auto Values() { return entries_ | std::views::values; }

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    const_iterator cbegin() const { return entries_.cbegin(); }
    const_iterator cend() const { return entries_.cend(); }

    friend bool operator==(const OrderedMap& a, const OrderedMap& b) {
        return a.entries_ == b.entries_;
    }

private:
    static std::string KeyText(const K& key) {
        if constexpr (std::is_convertible_v<const K&, std::string_view>) {
            return "\"" + std::string(std::string_view(key)) + "\"";
        } else if constexpr (requires { ToString(key); }) {
            return std::string(ToString(key));
        } else if constexpr (std::is_enum_v<K>) {
            return std::to_string(static_cast<std::underlying_type_t<K>>(key));
        } else if constexpr (std::is_arithmetic_v<K>) {
            return std::to_string(key);
        } else {
            return "(unprintable key)";
        }
    }

    std::vector<value_type> entries_;
    std::unordered_map<K, std::size_t, Hash, KeyEqual> index_;
};

}  // namespace pelko
