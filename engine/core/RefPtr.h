#pragma once
// tavro::RefPtr<T>, the one holder of a reference-counted engine object:
// constructing from a pointer adopts a reference the caller already holds
// (what a constructor, a parse or a cache lookup gave), a copy adds one, and
// destruction gives it back.
#include <cstddef>
#include <type_traits>
#include <utility>

// How our code takes and gives back a reference of T. The default calls the
// members addRef and release; a family with other names specialises it.
template <class T, class Enable = void>
struct RefCountTraits {
    static void addRef(T *v) { v->addRef(); }
    static void release(T *v) { v->release(); }
};

namespace tavro {

template <class T>
class RefPtr {
    using Traits = RefCountTraits<std::remove_const_t<T>>;

public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    explicit RefPtr(T *adopted) : ptr(adopted) {}
    RefPtr(const RefPtr &other) : ptr(other.ptr) {
        if (ptr) Traits::addRef(ptr);
    }
    RefPtr(RefPtr &&other) noexcept : ptr(other.ptr) { other.ptr = nullptr; }
    // A holder of a derived type hands its reference over.
    template <class U, class = std::enable_if_t<std::is_convertible_v<U *, T *>>>
    RefPtr(RefPtr<U> &&other) noexcept : ptr(other.release()) {}
    RefPtr &operator=(RefPtr other) noexcept {
        std::swap(ptr, other.ptr);
        return *this;
    }
    ~RefPtr() {
        if (ptr) Traits::release(ptr);
    }

    // A holder with a reference of its own to v (null stays null).
    static RefPtr share(T *v) {
        if (v) Traits::addRef(v);
        return RefPtr(v);
    }

    T *get() const { return ptr; }
    T *operator->() const { return ptr; }
    T &operator*() const { return *ptr; }
    explicit operator bool() const { return ptr != nullptr; }

    // Gives back the reference held and adopts adopted.
    void reset(T *adopted = nullptr) { RefPtr(adopted).swap(*this); }
    // Hands the reference to the caller, who gives it back.
    T *release() { return std::exchange(ptr, nullptr); }
    void swap(RefPtr &other) noexcept { std::swap(ptr, other.ptr); }

    friend bool operator==(const RefPtr &a, const RefPtr &b) { return a.ptr == b.ptr; }
    friend bool operator==(const RefPtr &a, std::nullptr_t) { return a.ptr == nullptr; }

private:
    T *ptr = nullptr;
};

// A new counted object, whose first reference the holder adopts.
template <class T, class... Args>
RefPtr<T> MakeRef(Args &&...args) {
    return RefPtr<T>(new T(std::forward<Args>(args)...));
}

}  // namespace tavro
