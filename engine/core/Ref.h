// Intrusive reference counting: every engine object that is shared (nodes, actions, listeners,
// textures, ...) derives from Ref and is held through RefPtr.
//
// A new object starts with a count of 0; the first RefPtr (or retain()) that takes it makes it 1.
// makeRef<T>(...) is the usual way to build one. `static RefPtr<X> X::create(...)` functions
// return null when initialisation fails. Do not hand `this` to a RefPtr inside a constructor.
#pragma once

#include <atomic>
#include <cstddef>
#include <type_traits>
#include <utility>

namespace petal {

class Ref {
public:
    Ref() = default;
    Ref(const Ref&) : count_(0) {}
    Ref& operator=(const Ref&) { return *this; }

    void retain() { count_.fetch_add(1, std::memory_order_relaxed); }
    // Frees the object when the last reference goes.
    void release() {
        if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
    int refCount() const { return count_.load(std::memory_order_relaxed); }

protected:
    virtual ~Ref() = default;

private:
    std::atomic<int> count_{0};
};

template <class T>
class RefPtr {
public:
    using element_type = T;

    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    // Takes a reference to p (the count goes up).
    RefPtr(T* p) : p_(p) {
        if (p_) p_->retain();
    }
    RefPtr(const RefPtr& o) : p_(o.p_) {
        if (p_) p_->retain();
    }
    RefPtr(RefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    RefPtr(const RefPtr<U>& o) : p_(o.get()) {
        if (p_) p_->retain();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    RefPtr(RefPtr<U>&& o) noexcept : p_(o.detach()) {}
    ~RefPtr() {
        if (p_) p_->release();
    }

    RefPtr& operator=(const RefPtr& o) {
        reset(o.p_);
        return *this;
    }
    RefPtr& operator=(RefPtr&& o) noexcept {
        if (this != &o) {
            T* old = p_;
            p_ = o.p_;
            o.p_ = nullptr;
            if (old) old->release();
        }
        return *this;
    }
    RefPtr& operator=(std::nullptr_t) {
        reset();
        return *this;
    }

    // Points at p instead (retaining p before releasing the old object, so self-assignment is safe).
    void reset(T* p = nullptr) {
        if (p) p->retain();
        T* old = p_;
        p_ = p;
        if (old) old->release();
    }
    // Gives up the reference without releasing it.
    T* detach() {
        T* p = p_;
        p_ = nullptr;
        return p;
    }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    operator T*() const { return p_; }

private:
    T* p_ = nullptr;
};

template <class T, class U>
bool operator==(const RefPtr<T>& a, const RefPtr<U>& b) { return a.get() == b.get(); }
template <class T>
bool operator==(const RefPtr<T>& a, std::nullptr_t) { return a.get() == nullptr; }

// new T(args...), owned by the returned pointer (count 1).
template <class T, class... A>
RefPtr<T> makeRef(A&&... args) {
    return RefPtr<T>(new T(std::forward<A>(args)...));
}

// dynamic_cast between RefPtr types; null when the object is not a T.
template <class T, class U>
RefPtr<T> refCast(const RefPtr<U>& p) {
    return RefPtr<T>(dynamic_cast<T*>(p.get()));
}

// Builds a T with makeRef and calls its init(args...); null when init returns false.
// The usual body of a create() function: `return createWith<MyNode>(a, b);`.
template <class T, class... A>
RefPtr<T> createWith(A&&... args) {
    RefPtr<T> p = makeRef<T>();
    if (!p->init(std::forward<A>(args)...)) return nullptr;
    return p;
}

// Holds a reference for the duration of a scope, but only on an object that is already owned
// somewhere (count > 0): retaining an unowned object would free it at the end of the scope.
class ScopedRetain {
public:
    explicit ScopedRetain(Ref* r) : r_(r && r->refCount() > 0 ? r : nullptr) {
        if (r_) r_->retain();
    }
    ~ScopedRetain() {
        if (r_) r_->release();
    }
    ScopedRetain(const ScopedRetain&) = delete;
    ScopedRetain& operator=(const ScopedRetain&) = delete;

private:
    Ref* r_;
};

}  // namespace petal
