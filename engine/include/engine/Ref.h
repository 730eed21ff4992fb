// Intrusive reference counting. An object starts with a count of 0; the first RefPtr that takes it
// makes it 1, and the last one to let go deletes it. A WeakPtr does not own and reads empty once the
// object is gone, so a stale pointer is detected instead of followed. Main thread only.
#pragma once

#include <cassert>
#include <cstdint>
#include <utility>

namespace eng {

class Ref;

namespace detail {
// Shared between an object and its weak references; outlives the object while weak references exist.
struct WeakFlag {
    Ref* object = nullptr;
    int32_t weakCount = 0;
};
}  // namespace detail

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    // Adds one owner.
    void retain() { ++_referenceCount; }
    // Drops one owner; deletes the object when none is left.
    void release() {
        assert(_referenceCount > 0 && "release() of an object nobody owns");
        if (--_referenceCount == 0) {
            delete this;
        }
    }
    // Number of owners right now.
    int32_t getReferenceCount() const { return _referenceCount; }

    // The flag weak references watch (made on first use).
    detail::WeakFlag* weakFlag() const;

protected:
    Ref() = default;

private:
    int32_t _referenceCount = 0;
    mutable detail::WeakFlag* _weak = nullptr;
};

// Owning pointer: retains on copy, releases on destruction.
template <typename T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    // Takes shared ownership of `p` (retains it).
    RefPtr(T* p) : _ptr(p) {
        if (_ptr) {
            _ptr->retain();
        }
    }
    RefPtr(const RefPtr& o) : RefPtr(o._ptr) {}
    RefPtr(RefPtr&& o) noexcept : _ptr(o._ptr) { o._ptr = nullptr; }
    template <typename U>
    RefPtr(const RefPtr<U>& o) : RefPtr(static_cast<T*>(o.get())) {}
    template <typename U>
    RefPtr(RefPtr<U>&& o) noexcept : _ptr(o.detach()) {}
    ~RefPtr() { reset(); }

    RefPtr& operator=(const RefPtr& o) {
        RefPtr tmp(o);
        swap(tmp);
        return *this;
    }
    RefPtr& operator=(RefPtr&& o) noexcept {
        RefPtr tmp(std::move(o));
        swap(tmp);
        return *this;
    }
    RefPtr& operator=(std::nullptr_t) {
        reset();
        return *this;
    }

    // Lets go of the object (releases it).
    void reset() {
        T* p = _ptr;
        _ptr = nullptr;
        if (p) {
            p->release();
        }
    }
    void swap(RefPtr& o) noexcept { std::swap(_ptr, o._ptr); }
    // Gives up ownership without releasing; the caller now owns one count.
    T* detach() {
        T* p = _ptr;
        _ptr = nullptr;
        return p;
    }

    T* get() const { return _ptr; }
    T* operator->() const { return _ptr; }
    T& operator*() const { return *_ptr; }
    explicit operator bool() const { return _ptr != nullptr; }
    template <typename U>
    bool operator==(const RefPtr<U>& o) const {
        return _ptr == o.get();
    }
    bool operator==(const T* p) const { return _ptr == p; }
    bool operator==(std::nullptr_t) const { return _ptr == nullptr; }

private:
    T* _ptr = nullptr;
};

// Allocates a T and hands it to a RefPtr.
template <typename T, typename... Args>
RefPtr<T> makeRef(Args&&... args) {
    return RefPtr<T>(new T(std::forward<Args>(args)...));
}

// Casts a RefPtr down the class tree (empty when the object is not a U).
template <typename U, typename T>
RefPtr<U> dynamicRefCast(const RefPtr<T>& p) {
    return RefPtr<U>(dynamic_cast<U*>(p.get()));
}

// Non-owning pointer that reads empty once its object is destroyed.
template <typename T>
class WeakPtr {
public:
    WeakPtr() = default;
    WeakPtr(std::nullptr_t) {}
    WeakPtr(T* p) { assign(p); }
    WeakPtr(const RefPtr<T>& p) { assign(p.get()); }
    WeakPtr(const WeakPtr& o) { assign(o.get()); }
    WeakPtr& operator=(const WeakPtr& o) {
        if (this != &o) {
            assign(o.get());
        }
        return *this;
    }
    WeakPtr& operator=(T* p) {
        assign(p);
        return *this;
    }
    ~WeakPtr() { assign(nullptr); }

    // The object, or nullptr once it is gone.
    T* get() const { return (_flag && _flag->object) ? _ptr : nullptr; }
    // An owning pointer to the object, or empty once it is gone.
    RefPtr<T> lock() const { return RefPtr<T>(get()); }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    // Whether it was set to an object that no longer exists.
    bool expired() const { return get() == nullptr; }

private:
    void assign(T* p) {
        if (_flag && --_flag->weakCount == 0 && _flag->object == nullptr) {
            delete _flag;
        }
        _flag = nullptr;
        _ptr = p;
        if (p) {
            _flag = static_cast<const Ref*>(p)->weakFlag();
            ++_flag->weakCount;
        }
    }

    T* _ptr = nullptr;
    detail::WeakFlag* _flag = nullptr;
};

// A reference-counted integer, used as a node's user object (a part's number, say).
class Integer : public Ref {
public:
    // A new boxed integer.
    static RefPtr<Integer> create(int value) { return RefPtr<Integer>(new Integer(value)); }
    int getValue() const { return _value; }

private:
    explicit Integer(int v) : _value(v) {}
    int _value;
};

}  // namespace eng
