#pragma once
// Intrusive reference counting: owners hold a Ptr, raw pointers never own.

#include <cstddef>
#include <type_traits>
#include <utility>

namespace engine {

class RefCounted {
  public:
    RefCounted() = default;
    // Nobody owns a fresh copy yet, so it starts at zero; taking over the source's count would
    // keep it from being deleted. Assignment likewise leaves the target's count alone.
    RefCounted(const RefCounted&) : refs_(0) {}
    RefCounted& operator=(const RefCounted&) { return *this; }
    virtual ~RefCounted() = default;

    void retain() const { ++refs_; }
    void release() const {
        if (--refs_ == 0) delete this;
    }
    int refCount() const { return refs_; }

  private:
    mutable int refs_ = 0;
};

template <typename T>
class Ptr {
  public:
    Ptr() = default;
    Ptr(std::nullptr_t) {}
    Ptr(T* p) : p_(p) {
        if (p_) p_->retain();
    }
    Ptr(const Ptr& o) : Ptr(o.p_) {}
    Ptr(Ptr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ptr(const Ptr<U>& o) : Ptr(o.get()) {}
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ptr(Ptr<U>&& o) noexcept : p_(o.detach()) {}
    ~Ptr() {
        if (p_) p_->release();
    }

    // The by-value parameter retains the new object before the old one is released, so
    // self-assignment works.
    Ptr& operator=(Ptr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    operator T*() const { return p_; }

    void reset() { Ptr().swap(*this); }
    void swap(Ptr& o) noexcept { std::swap(p_, o.p_); }
    // Gives up ownership without releasing; for moves between pointer types.
    T* detach() {
        T* p = p_;
        p_ = nullptr;
        return p;
    }

  private:
    T* p_ = nullptr;
};

template <typename T, typename... Args>
Ptr<T> make(Args&&... args) {
    return Ptr<T>(new T(std::forward<Args>(args)...));
}

template <typename T, typename U>
Ptr<T> ptr_cast(const Ptr<U>& p) {
    // Gives an empty Ptr when the object isn't a T.
    return Ptr<T>(dynamic_cast<T*>(p.get()));
}

}  // namespace engine
