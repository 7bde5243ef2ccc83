#pragma once
// A reference to a scene object or component that reads empty once the target is really gone
// (destruction is deferred to the end of the frame), never a dangling pointer.
#include <memory>

namespace eng {

class Lifetime {
public:
    Lifetime() : token_(std::make_shared<char>(0)) {}
    std::weak_ptr<void> Token() const { return token_; }
    void End() { token_.reset(); }
    bool Alive() const { return static_cast<bool>(token_); }

private:
    std::shared_ptr<char> token_;
};

template <typename T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) {  // NOLINT: implicit on purpose, handles replace pointers in fields
        if (target) {
            ptr_ = target;
            life_ = target->LifeToken();
        }
    }
    template <typename U>
    Handle(const Handle<U>& other) : ptr_(other.Get()), life_(other.Token()) {}

    T* Get() const { return life_.expired() ? nullptr : ptr_; }
    // The target as a class derived from T; null when it is gone or of another class.
    template <typename U>
    U* As() const {
        return dynamic_cast<U*>(Get());
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Handle& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    void Reset() {
        ptr_ = nullptr;
        life_.reset();
    }
    const std::weak_ptr<void>& Token() const { return life_; }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<void> life_;
};

}  // namespace eng
