/*
 * Keeps the list of enabled decals and works out how opaque each one is. OnEnable lists a decal,
 * OnDisable and OnDestroy take it out, and opacity() reads the age that Update advances.
 */
#include "engine/render/Decal.h"

#include <algorithm>

#include "engine/core/Mathf.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Time.h"

namespace engine {

BRAWLER_COMPONENT(Decal, Component) {
    r.Field("size", &Decal::size);
    r.Field("color", &Decal::color);
    r.Field("texture", &Decal::texture);
    r.Field("lifetime", &Decal::lifetime);
    r.Field("fadeDuration", &Decal::fadeDuration);
}

namespace {
std::vector<Decal*>& registry() {
    static std::vector<Decal*> l;
    return l;
}
void unregister(Decal* d) {
    auto& l = registry();
    l.erase(std::remove(l.begin(), l.end(), d), l.end());
}
}  // namespace

const std::vector<Decal*>& Decal::all() { return registry(); }

void Decal::OnEnable() {
    if (std::find(registry().begin(), registry().end(), this) == registry().end()) registry().push_back(this);
}
void Decal::OnDisable() { unregister(this); }
void Decal::OnDestroy() { unregister(this); }

float Decal::dtForAge() { return Time::deltaTime(); }

float Decal::opacity() const {
    if (lifetime <= 0.0f || age_ <= lifetime) return Mathf::Clamp01(color.a);
    // Without a fade time the decal vanishes at once, which also avoids dividing by zero below.
    if (fadeDuration <= 0.0f) return 0.0f;
    // With alpha 1, lifetime 10 and fadeDuration 2, an age of 11 gives 0.5; from 12 on the clamp
    // holds it at 0.
    return Mathf::Clamp01(color.a * (1.0f - (age_ - lifetime) / fadeDuration));
}

}  // namespace engine
