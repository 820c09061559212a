/*
 * Registers the fields of the light and environment components, tracks the enabled lights and
 * fills the global render settings. The front of the light list is the light in use, so the order
 * of enabling decides, and the next in line takes over when the front one leaves. Reset gives the
 * settings their defaults, while Apply overwrites them from one component and corrects
 * out-of-range values on the way.
 */
#include "engine/render/Light.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/RenderEnvironment.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"

BRAWLER_ENUM(engine::LightShadows, "LightShadows", ({{"None", 0}, {"Hard", 1}, {"Soft", 2}}));
BRAWLER_ENUM(engine::FogMode, "FogMode", ({{"Linear", 1}, {"Exponential", 2}, {"ExponentialSquared", 3}}));

namespace engine {

BRAWLER_COMPONENT(Light, Component) {
    r.Field("color", &Light::color);
    r.Field("intensity", &Light::intensity);
    r.Field("shadows", &Light::shadows);
    r.Field("shadowStrength", &Light::shadowStrength);
    r.Field("shadowBias", &Light::shadowBias);
    r.Field("shadowNormalBias", &Light::shadowNormalBias);
}

BRAWLER_COMPONENT(RenderEnvironment, Component) {
    r.Field("ambientLight", &RenderEnvironment::ambientLight);
    r.Field("fog", &RenderEnvironment::fog);
    r.Field("fogMode", &RenderEnvironment::fogMode);
    r.Field("fogColor", &RenderEnvironment::fogColor);
    r.Field("fogDensity", &RenderEnvironment::fogDensity);
    r.Field("fogStartDistance", &RenderEnvironment::fogStartDistance);
    r.Field("fogEndDistance", &RenderEnvironment::fogEndDistance);
    r.Field("skyTopColor", &RenderEnvironment::skyTopColor);
    r.Field("skyHorizonColor", &RenderEnvironment::skyHorizonColor);
    r.Field("skyGroundColor", &RenderEnvironment::skyGroundColor);
    r.Field("sunSize", &RenderEnvironment::sunSize);
}

namespace {
std::vector<Light*>& registry() {
    static std::vector<Light*> l;
    return l;
}
void unregister(Light* light) {
    auto& l = registry();
    // Removal keeps the order of the remaining lights, which decides who is next in use. A light
    // that is not listed is simply not found, so OnDestroy after OnDisable does no harm.
    l.erase(std::remove(l.begin(), l.end(), light), l.end());
}
}  // namespace

const std::vector<Light*>& Light::all() { return registry(); }
// A light switched off and on again rejoins at the back, so it does not regain the front place
// while another light is on.
Light* Light::main() { return registry().empty() ? nullptr : registry().front(); }

void Light::OnEnable() {
    if (std::find(registry().begin(), registry().end(), this) != registry().end()) return;
    registry().push_back(this);
    // Warns only when the list grows from one light to two; a third one adds no further message.
    if (registry().size() == 2)
        Diag::Warning("Light '" + transform()->Path() + "': only one directional light is drawn ('" +
                      registry().front()->transform()->Path() + "'); this one is ignored while that one is on");
}
void Light::OnDisable() { unregister(this); }
void Light::OnDestroy() { unregister(this); }

Vector3 Light::direction() const { return transform()->forward(); }

void RenderSettings::Reset() {
    ambientLight = {0.35f, 0.38f, 0.45f, 1.0f};
    fog = false;
    fogMode = FogMode::ExponentialSquared;
    fogColor = {0.62f, 0.70f, 0.80f, 1.0f};
    fogDensity = 0.01f;
    fogStartDistance = 20.0f;
    fogEndDistance = 300.0f;
    skyTopColor = {0.25f, 0.45f, 0.80f, 1.0f};
    skyHorizonColor = {0.72f, 0.80f, 0.90f, 1.0f};
    skyGroundColor = {0.35f, 0.33f, 0.30f, 1.0f};
    sunSize = 0.03f;
}

// Corrections go only into the global settings; the component's own fields keep the values they
// were given.
void RenderEnvironment::Apply() const {
    RenderSettings::ambientLight = ambientLight;
    RenderSettings::fog = fog;
    RenderSettings::fogMode = fogMode;
    RenderSettings::fogColor = fogColor;
    RenderSettings::fogDensity = fogDensity < 0 ? 0 : fogDensity;
    RenderSettings::fogStartDistance = fogStartDistance;
    // The end must lie beyond the start so that the linear fog range has a positive width: a start
    // of 50 with an end of 40 becomes 50 to 51.
    RenderSettings::fogEndDistance = fogEndDistance > fogStartDistance ? fogEndDistance : fogStartDistance + 1.0f;
    RenderSettings::skyTopColor = skyTopColor;
    RenderSettings::skyHorizonColor = skyHorizonColor;
    RenderSettings::skyGroundColor = skyGroundColor;
    RenderSettings::sunSize = Mathf::Clamp01(sunSize);
}

}  // namespace engine
