#pragma once

#include <memory>
#include <type_traits>

namespace pc {

// Every engine-owned thing carries a lifeline; weak references watch it.
class Lifeline {
public:
    [[nodiscard]] std::weak_ptr<const void> lifeline() const { return token_; }

protected:
    void cut_lifeline() { token_.reset(); }

private:
    std::shared_ptr<const int> token_ = std::make_shared<const int>(0);
};

// A weak handle to an object or component: once its target is destroyed it reads as null,
// never as a dangling pointer.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p) {
        if (p) alive_ = p->lifeline();
    }
    Ref(T& p) : Ref(&p) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& o) : ptr_(o.get()) {
        if (ptr_) alive_ = o.get()->lifeline();
    }

    [[nodiscard]] T* get() const { return alive_.expired() ? nullptr : ptr_; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset() { *this = Ref(); }
    // Whether both were made for the same target; still answers once that target is gone.
    [[nodiscard]] bool same_target(const Ref& o) const {
        return !alive_.owner_before(o.alive_) && !o.alive_.owner_before(alive_);
    }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<const void> alive_;
};

}  // namespace pc
