#pragma once
// The designer-editable dictionary: hash lookup by key, enumerated in the order the entries
// were authored (inserted). Iteration yields std::pair<const K, V>&, as std::map does.
#include <concepts>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pelko {

// One member of each pair of a vector, as a range with indexing (std::views::keys and values are
// not in every standard library yet).
template <class Pair, class Member, auto Field>
class MemberView {
public:
    using Vector =
        std::conditional_t<std::is_const_v<Pair>, const std::vector<std::remove_const_t<Pair>>,
                           std::vector<std::remove_const_t<Pair>>>;
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::remove_const_t<Member>;
        using difference_type = std::ptrdiff_t;
        using pointer = Member*;
        using reference = Member&;

        iterator() = default;
        explicit iterator(Pair* at) : at_(at) {}
        reference operator*() const { return at_->*Field; }
        pointer operator->() const { return &(at_->*Field); }
        iterator& operator++() {
            ++at_;
            return *this;
        }
        iterator operator++(int) {
            iterator old = *this;
            ++at_;
            return old;
        }
        friend bool operator==(const iterator&, const iterator&) = default;

    private:
        Pair* at_ = nullptr;
    };

    explicit MemberView(Vector* entries) : entries_(entries) {}
    iterator begin() const { return iterator(entries_->data()); }
    iterator end() const { return iterator(entries_->data() + entries_->size()); }
    std::size_t size() const { return entries_->size(); }
    bool empty() const { return entries_->empty(); }
    Member& operator[](std::size_t i) const { return (*entries_)[i].*Field; }

private:
    Vector* entries_;
};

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

    // Views of the keys or the values in authored order, indexable.
    auto Keys() const {
        return MemberView<const value_type, const K, &value_type::first>{&entries_};
    }
    auto Values() const {
        return MemberView<const value_type, const V, &value_type::second>{&entries_};
    }
    auto Values() { return MemberView<value_type, V, &value_type::second>{&entries_}; }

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
