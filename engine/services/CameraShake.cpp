#include "engine/services/CameraShake.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/scene/EngineSystem.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"

namespace engine {

BRAWLER_COMPONENT(CameraShake, Component) {
    r.Field("Amplitude", &CameraShake::Amplitude);
    r.Field("RotationAmplitude", &CameraShake::RotationAmplitude);
    r.Field("Frequency", &CameraShake::Frequency);
    r.Field("Duration", &CameraShake::Duration);
    r.Field("Falloff", &CameraShake::Falloff);
    r.Field("UnscaledTime", &CameraShake::UnscaledTime);
    r.Method("Shake", &CameraShake::Shake);
    r.Method("StopShake", &CameraShake::StopShake);
}

namespace {

std::vector<CameraShake*>& registry() {
    static std::vector<CameraShake*> r;
    return r;
}

// Lays the offsets on once the camera has been placed for the frame (after every late step) and
// takes them off when everything has drawn: the priority puts both after the scene renderer (0),
// the interface (100) and the overlay (200), and before the window shows the frame (10000).
class CameraShakeSystem final : public EngineSystem {
public:
    const char* SystemName() const override { return "camera shake"; }
    int Priority() const override { return 5000; }
    void AfterLateUpdate() override {
        // Shakes never call game code, so the list cannot change underneath.
        for (CameraShake* s : registry()) s->AdvanceAndApply(Time::deltaTime(), Time::unscaledDeltaTime());
    }
    void Render() override { RestoreAll(); }
    // A frame that ends without rendering (a scene change in between) still gives the pose back.
    void EndOfFrame() override { RestoreAll(); }

private:
    static void RestoreAll() {
        for (CameraShake* s : registry()) s->Restore();
    }
};

CameraShakeSystem& shakeSystem() {
    static CameraShakeSystem system;
    return system;
}

uint32_t hash(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// 1-D gradient noise: 0 at every whole x, smooth in between, within about -1..1.
float gradientNoise(float x, uint32_t seed) {
    const float x0 = std::floor(x);
    const float f = x - x0;
    const auto i = static_cast<int32_t>(x0);
    auto gradient = [seed](int32_t k) {
        return static_cast<float>(hash(static_cast<uint32_t>(k) * 0x9E3779B1U ^ seed) & 0xFFFF) / 32767.5f - 1.0f;
    };
    const float a = gradient(i) * f;
    const float b = gradient(i + 1) * (f - 1.0f);
    const float fade = f * f * f * (f * (f * 6.0f - 15.0f) + 10.0f);
    // The raw noise peaks near 0.5; doubling brings the peaks near the amplitude.
    return std::clamp(2.0f * (a + (b - a) * fade), -1.0f, 1.0f);
}

bool finiteAtLeast(float v, float min) { return std::isfinite(v) && v >= min; }

}  // namespace

void CameraShake::Shake() { ShakeWith(Amplitude, RotationAmplitude, Frequency, Duration, Falloff); }

void CameraShake::ShakeWith(float amplitude, float rotationAmplitude, float frequency, float duration, float falloff) {
    if (!isActiveAndEnabled()) return;
    const CameraShake defaults;
    auto checked = [this](float v, float min, bool strict, float fallback, const char* field) {
        if (finiteAtLeast(v, min) && (!strict || v > min)) return v;
        Diag::Warning("CameraShake on '" + transform()->Path() + "': " + field + " " + std::to_string(v) +
                      " is out of range; using " + std::to_string(fallback));
        return fallback;
    };
    params_.amplitude = checked(amplitude, 0, false, defaults.Amplitude, "Amplitude");
    params_.rotationAmplitude = checked(rotationAmplitude, 0, false, defaults.RotationAmplitude, "RotationAmplitude");
    params_.frequency = checked(frequency, 0, true, defaults.Frequency, "Frequency");
    params_.duration = checked(duration, 0, true, defaults.Duration, "Duration");
    params_.falloff = checked(falloff, 0, false, defaults.Falloff, "Falloff");
    active_ = true;
    elapsed_ = 0;
    ++shakeIndex_;
}

void CameraShake::StopShake() {
    Restore();
    active_ = false;
    elapsed_ = 0;
}

CameraShake* CameraShake::ViewCamera() {
    Camera* cam = Camera::main();
    return cam ? cam->GetComponent<CameraShake>() : nullptr;
}

void CameraShake::OnEnable() {
    FrameLoop::AddSystem(&shakeSystem());
    auto& r = registry();
    if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
}

void CameraShake::OnDisable() {
    StopShake();
    std::erase(registry(), this);
}

void CameraShake::OnDestroy() {
    applied_ = false;  // the transform goes with the object
    active_ = false;
    std::erase(registry(), this);
}

float CameraShake::strength() const {
    if (!active_) return 0;
    const float t = std::clamp(elapsed_ / params_.duration, 0.0f, 1.0f);
    return params_.falloff == 0 ? (t < 1 ? 1.0f : 0.0f) : std::pow(1.0f - t, params_.falloff);
}

float CameraShake::noise(int axis) const {
    // Each axis and each shake walks its own stretch of noise.
    const uint32_t seed = hash(shakeIndex_ * 6u + static_cast<uint32_t>(axis) + 1u);
    return gradientNoise(elapsed_ * params_.frequency, seed);
}

Vector3 CameraShake::currentPositionOffset() const {
    const float s = strength() * params_.amplitude;
    if (s == 0) return Vector3::zero();
    return {s * noise(0), s * noise(1), s * noise(2)};
}

Vector3 CameraShake::currentRotationOffset() const {
    const float s = strength() * params_.rotationAmplitude;
    if (s == 0) return Vector3::zero();
    return {s * noise(3), s * noise(4), s * noise(5)};
}

void CameraShake::AdvanceAndApply(float dt, float unscaledDt) {
    if (!active_ || applied_) return;
    elapsed_ += UnscaledTime ? unscaledDt : dt;
    if (elapsed_ >= params_.duration) {
        active_ = false;
        elapsed_ = 0;
        return;
    }
    Transform* t = transform();
    savedLocalPosition_ = t->localPosition();
    savedLocalRotation_ = t->localRotation();
    applied_ = true;
    t->SetLocalPosition(savedLocalPosition_ + savedLocalRotation_ * currentPositionOffset());
    t->SetLocalRotation(savedLocalRotation_ * Quaternion::Euler(currentRotationOffset()));
}

void CameraShake::Restore() {
    if (!applied_) return;
    applied_ = false;
    transform()->SetLocalPosition(savedLocalPosition_);
    transform()->SetLocalRotation(savedLocalRotation_);
}

}  // namespace engine
