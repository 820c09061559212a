/*
 * Turns a registration block beside a class into a TypeInfo entry. Each macro defines a static
 * constant whose initializer does the registering during static initialization. Types are declared
 * in the registry at once, but their base link and the block's body are deferred until
 * TypeRegistry::Finalize, because a base may be registered in another source file that initializes
 * later. Enums have no such dependency and are registered directly.
 */
#pragma once
// Registration blocks, written once next to each class in its .cpp file:
//
//   BRAWLER_COMPONENT(Mover, engine::Component) {
//       r.Field("Speed", &Mover::Speed);      // scene data, dump, clone, overlay
//       r.Method("Jump", &Mover::Jump);       // events, Invoke, buttons
//   }
//   BRAWLER_RECORD(Mover::Waypoint, "Waypoint") { r.Field("Position", &Mover::Waypoint::Position); }
//   BRAWLER_ENUM(Mover::Mode, "Mode", {{"Walk", 0}, {"Run", 1}});
#include <memory>
#include <type_traits>

#include "engine/scene/Component.h"
#include "engine/scene/FieldCodecs.h"
#include "engine/scene/Reflection.h"

namespace engine {

namespace reflection_detail {
// Whether T (or a class between it and Component) declares the step: name lookup of &T::Update
// finds the most derived declaration, so its class tells. A declaration that cannot be named
// from here (a private override) counts as declared.
template <class T>
constexpr unsigned DeclaredSteps() {
    unsigned steps = 0;
    // If T merely inherits Update from Component, the expression has type void (Component::*)()
    // and the bit stays clear; an override in Mover gives void (Mover::*)() and sets it. The two
    // steps below work the same way.
    if constexpr (requires { &T::Update; }) {
        if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) steps |= ComponentSteps::kUpdate;
    } else {
        steps |= ComponentSteps::kUpdate;
    }
    if constexpr (requires { &T::FixedUpdate; }) {
        if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>)
            steps |= ComponentSteps::kFixedUpdate;
    } else {
        steps |= ComponentSteps::kFixedUpdate;
    }
    if constexpr (requires { &T::LateUpdate; }) {
        if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>)
            steps |= ComponentSteps::kLateUpdate;
    } else {
        steps |= ComponentSteps::kLateUpdate;
    }
    return steps;
}
}  // namespace reflection_detail

template <class T, class Base>
bool RegisterComponent(const char* name, void (*build)(TypeBuilder<T>&)) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
    static_assert(std::is_base_of_v<Base, T>, "the base named in the registration must be a base");
    // Capturing this reference in the deferred lambda is valid because the registry keeps its
    // entries at stable addresses.
    TypeInfo& info = TypeRegistry::Declare(name, typeid(T));
    info.isComponent = true;
    info.steps = reflection_detail::DeclaredSteps<T>();
    // Abstract types and those without a default constructor get no factory. They can still serve
    // as bases, but CloneTree refuses a component whose type has none.
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
        info.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    }
    info.isInstance = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
    // The cast to T* has to come before the one to void*: it adjusts the address to the T part of
    // the object, which field and method access expects.
    info.toSelf = [](Component* c) -> void* { return static_cast<void*>(dynamic_cast<T*>(c)); };
    reflection_detail::Defer([&info, build] {
        // A type registered with itself as base is the top of its chain; linking it to itself
        // would make every walk along base endless.
        if constexpr (!std::is_same_v<T, Base>) info.base = TypeRegistry::Of<Base>();
        TypeBuilder<T> builder(info);
        build(builder);
    });
    return true;
}

template <class T>
bool RegisterRecord(const char* name, void (*build)(TypeBuilder<T>&)) {
    TypeInfo& info = TypeRegistry::Declare(name, typeid(T));
    reflection_detail::Defer([&info, build] {
        TypeBuilder<T> builder(info);
        build(builder);
    });
    return true;
}

}  // namespace engine

#define BRAWLER_CONCAT_INNER(a, b) a##b
#define BRAWLER_CONCAT(a, b) BRAWLER_CONCAT_INNER(a, b)

// Declares the block's function, registers its address, then opens its definition, so the braces
// after the macro become the body. Names come from the line number, so two blocks cannot share a
// line.
#define BRAWLER_REFLECT_IMPL(T, REGISTER, ID)                                             \
    static void BRAWLER_CONCAT(brawler_reflect_, ID)(::engine::TypeBuilder<T> & r);        \
    [[maybe_unused]] static const bool BRAWLER_CONCAT(brawler_registered_, ID) = REGISTER; \
    static void BRAWLER_CONCAT(brawler_reflect_, ID)([[maybe_unused]] ::engine::TypeBuilder<T> & r)

// The name is the class as written in the macro. The parentheses around the call keep the comma
// between T and BASE from splitting it into two macro arguments.
#define BRAWLER_COMPONENT(T, BASE)                                                                     \
    BRAWLER_REFLECT_IMPL(T, (::engine::RegisterComponent<T, BASE>(#T, &BRAWLER_CONCAT(brawler_reflect_, __LINE__))), \
                         __LINE__)

#define BRAWLER_COMPONENT_NAMED(T, BASE, NAME)                                                          \
    BRAWLER_REFLECT_IMPL(T, (::engine::RegisterComponent<T, BASE>(NAME, &BRAWLER_CONCAT(brawler_reflect_, __LINE__))), \
                         __LINE__)

#define BRAWLER_RECORD(T, NAME) \
    BRAWLER_REFLECT_IMPL(T, (::engine::RegisterRecord<T>(NAME, &BRAWLER_CONCAT(brawler_reflect_, __LINE__))), __LINE__)

// Variadic because the commas in the braced list would otherwise separate macro arguments. The
// comma operator supplies the value true, whatever Register returns.
#define BRAWLER_ENUM(E, NAME, ...)                                                               \
    [[maybe_unused]] static const bool BRAWLER_CONCAT(brawler_enum_, __LINE__) =                 \
        (::engine::EnumRegistry::Register(typeid(E), NAME, ::engine::EnumRegistry::Names __VA_ARGS__), true)
