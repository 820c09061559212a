#pragma once
// Ref<T>: a non-owning handle to a scene object or component. It tests false once its target
// is destroyed, so game code asks "is it still there" with if (ref). Nothing in game code owns
// or frees scene objects.
#include <type_traits>

#include "engine/core/Object.h"

namespace engine {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : handle_(target ? static_cast<const Object*>(target)->handle() : ObjectHandle{}) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : handle_(other.handle()) {}

    T* get() const {
        Object* o = Object::FromHandle(handle_);
        // The handle was taken from a T (or derived), so the static cast is exact while alive.
        return o ? static_cast<T*>(o) : nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }

    ObjectHandle handle() const { return handle_; }
    void reset() { handle_ = {}; }

    // Equal when both name the same live object, or both are gone / empty.
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

    // A checked downcast: empty when the target is not a U.
    template <class U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(get()));
    }

private:
    ObjectHandle handle_;
};

}  // namespace engine
