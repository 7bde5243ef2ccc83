#pragma once
// An event list: callbacks invoked in the order they were added.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace eng {

using ListenerId = std::uint64_t;

template <typename... Args>
class Event {
public:
    using Callback = std::function<void(Args...)>;

    ListenerId AddListener(Callback cb) { return Add(std::move(cb), {}, false); }

    // The listener is dropped once `owner` expires (a destroyed object is no longer called).
    ListenerId AddListener(Callback cb, std::weak_ptr<void> owner) {
        return Add(std::move(cb), std::move(owner), true);
    }

    void RemoveListener(ListenerId id) {
        std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
    }
    void RemoveAllListeners() { listeners_.clear(); }
    size_t Count() const { return listeners_.size(); }
    bool Empty() const { return listeners_.empty(); }

    // Listeners added during an invocation run from the next one on; removed ones stop at once.
    void Invoke(Args... args) {
        std::erase_if(listeners_, [](const Entry& e) { return e.owned && e.owner.expired(); });
        std::vector<ListenerId> ids;
        ids.reserve(listeners_.size());
        for (const auto& e : listeners_) ids.push_back(e.id);
        for (ListenerId id : ids) {
            auto it = std::find_if(listeners_.begin(), listeners_.end(),
                                   [id](const Entry& e) { return e.id == id; });
            if (it == listeners_.end()) continue;
            if (it->owned && it->owner.expired()) continue;
            Callback cb = it->cb;  // a copy: the callback may remove itself
            cb(args...);
        }
    }

private:
    struct Entry {
        ListenerId id;
        Callback cb;
        std::weak_ptr<void> owner;
        bool owned;
    };
    ListenerId Add(Callback cb, std::weak_ptr<void> owner, bool owned) {
        ListenerId id = ++nextId_;
        listeners_.push_back({id, std::move(cb), std::move(owner), owned});
        return id;
    }
    std::vector<Entry> listeners_;
    ListenerId nextId_ = 0;
};

}  // namespace eng
