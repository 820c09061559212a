#pragma once
// Project-wide physics settings from content/physics.json: gravity, whether queries see
// triggers, which layer pairs never collide, and the named wheel tunings. Bad entries are
// skipped with a diagnostic naming the file and key; the rest of the file still applies.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/Vector3.h"
#include "engine/physics/WheelTuning.h"

namespace engine {

class PhysicsSettings {
public:
    static constexpr const char* kContentPath = "physics.json";

    Vector3 gravity{0, -9.81f, 0};   // m/s^2
    bool queriesHitTriggers = true;
    int solverIterations = 10;       // 1..100
    float sleepLinearThreshold = 0.05f;   // m/s
    float sleepAngularThreshold = 0.05f;  // rad/s
    std::array<uint32_t, 32> collisionMask{};  // bit b of entry a: layers a and b collide
    std::map<std::string, WheelTuning> wheelTunings;

    PhysicsSettings();

    bool LayersCollide(int a, int b) const;
    void SetLayersCollide(int a, int b, bool collide);

    // The settings in force. Load() reads the content file once (missing file: defaults).
    static PhysicsSettings& Current();
    static bool LoadFromJson(std::string_view jsonText, std::string_view fileName);
    static bool Load();
    static void ResetToDefaults();
    static bool loaded();

private:
    static bool& loadedFlag();
};

}  // namespace engine
