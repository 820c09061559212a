/*
 * Reads physics settings out of JSON text into one shared object and keeps the table of which
 * layer pairs collide. Load() finds the content file and hands its text to LoadFromJson(), which
 * fills a fresh set of defaults key by key and then moves it into Current() in one go. A bad entry
 * is logged and the remaining keys are still read. The loaded flag stops a second Load() from
 * reading again until ResetToDefaults() clears it.
 */
#include "engine/physics/PhysicsSettings.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/scene/Content.h"
#include "engine/scene/ProjectSettings.h"

namespace engine {
namespace {

using nlohmann::json;

// Gives a layer index from a number or a name. A whole number must lie in 0..31, so 31 passes and
// 32 gives -1; the caller treats a negative result as an unknown layer. A value written as 3.0 is
// floating point and is refused too.
int LayerFrom(const json& j) {
    if (j.is_number_integer()) {
        int v = j.get<int>();
        return v >= 0 && v < 32 ? v : -1;
    }
    if (j.is_string()) return ProjectSettings::LayerIndex(j.get<std::string>());
    return -1;
}

// An absent key counts as success and leaves out untouched, so callers pass a field that already
// holds its default. A value of the wrong type also leaves it untouched, but returns false.
bool ReadFloat(const json& obj, const char* key, float& out, const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    if (!it->is_number() || !std::isfinite(it->get<double>())) {
        Diag::Error(where + "." + key + ": expected a number; kept " + std::to_string(out));
        return false;
    }
    out = it->get<float>();
    return true;
}

void ReadCurve(const json& j, WheelFrictionCurve& c, const std::string& where) {
    if (!j.is_object()) {
        Diag::Error(where + ": expected an object; defaults kept");
        return;
    }
    ReadFloat(j, "extremumSlip", c.extremumSlip, where);
    ReadFloat(j, "extremumValue", c.extremumValue, where);
    ReadFloat(j, "asymptoteSlip", c.asymptoteSlip, where);
    ReadFloat(j, "asymptoteValue", c.asymptoteValue, where);
    ReadFloat(j, "stiffness", c.stiffness, where);
}

WheelTuning ReadTuning(const json& j, const std::string& where) {
    WheelTuning t;
    ReadFloat(j, "radius", t.radius, where);
    ReadFloat(j, "suspensionDistance", t.suspensionDistance, where);
    ReadFloat(j, "spring", t.suspensionSpring.spring, where);
    ReadFloat(j, "damper", t.suspensionSpring.damper, where);
    ReadFloat(j, "targetPosition", t.suspensionSpring.targetPosition, where);
    ReadFloat(j, "mass", t.mass, where);
    ReadFloat(j, "wheelDampingRate", t.wheelDampingRate, where);
    if (j.contains("forwardFriction")) ReadCurve(j["forwardFriction"], t.forwardFriction, where + ".forwardFriction");
    if (j.contains("sidewaysFriction")) ReadCurve(j["sidewaysFriction"], t.sidewaysFriction, where + ".sidewaysFriction");
    // The negated test catches NaN as well as zero and negatives; a radius of -1 becomes 0.35.
    if (!(t.radius > 0)) {
        Diag::Error(where + ".radius: must be positive; 0.35 used");
        t.radius = 0.35f;
    }
    return t;
}

}  // namespace

// The header's empty braces would zero the table, so that no layers collide; setting every bit
// makes all pairs collide until one is switched off.
PhysicsSettings::PhysicsSettings() { collisionMask.fill(0xFFFFFFFFu); }

bool PhysicsSettings::LayersCollide(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (collisionMask[static_cast<size_t>(a)] >> b) & 1u;
}

// Keeps the table symmetric, since LayersCollide() looks at one entry only. Switching off 2 and 5
// clears bit 5 of entry 2 and bit 2 of entry 5, so both argument orders give the same answer.
void PhysicsSettings::SetLayersCollide(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Diag::Error("physics layers " + std::to_string(a) + " and " + std::to_string(b) + ": a layer is 0..31");
        return;
    }
    auto set = [&](int x, int y) {
        uint32_t bit = 1u << y;
        auto& m = collisionMask[static_cast<size_t>(x)];
        m = collide ? (m | bit) : (m & ~bit);
    };
    set(a, b);
    set(b, a);
}

PhysicsSettings& PhysicsSettings::Current() {
    static PhysicsSettings s;
    return s;
}

bool& PhysicsSettings::loadedFlag() {
    static bool f = false;
    return f;
}

bool PhysicsSettings::loaded() { return loadedFlag(); }

void PhysicsSettings::ResetToDefaults() {
    Current() = PhysicsSettings{};
    loadedFlag() = false;
}

bool PhysicsSettings::LoadFromJson(std::string_view jsonText, std::string_view fileName) {
    const std::string file(fileName);
    // With exceptions turned off, a syntax error comes back as a discarded value. The return below
    // leaves Current() and the loaded flag as they were.
    json root = json::parse(jsonText, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        Diag::Error(file + ": not a JSON object; physics settings keep their defaults");
        return false;
    }
    // Starts from defaults and not from Current(), so a key missing from the text goes back to its
    // default instead of keeping an earlier value.
    PhysicsSettings s;
    bool ok = true;
    if (auto it = root.find("gravity"); it != root.end()) {
        if (it->is_array() && it->size() == 3 && (*it)[0].is_number() && (*it)[1].is_number() && (*it)[2].is_number())
            s.gravity = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
        else {
            Diag::Error(file + ": gravity: expected [x, y, z]; (0, -9.81, 0) used");
            ok = false;
        }
    }
    if (auto it = root.find("queriesHitTriggers"); it != root.end()) {
        if (it->is_boolean()) s.queriesHitTriggers = it->get<bool>();
        else {
            Diag::Error(file + ": queriesHitTriggers: expected true or false; true used");
            ok = false;
        }
    }
    if (auto it = root.find("solverIterations"); it != root.end()) {
        if (it->is_number_integer() && it->get<int>() >= 1 && it->get<int>() <= 100) s.solverIterations = it->get<int>();
        else {
            Diag::Error(file + ": solverIterations: expected a whole number 1..100; 10 used");
            ok = false;
        }
    }
    // The &= form evaluates its right side even when ok is already false, so both thresholds are
    // read and reported.
    ok &= ReadFloat(root, "sleepLinearThreshold", s.sleepLinearThreshold, file);
    ok &= ReadFloat(root, "sleepAngularThreshold", s.sleepAngularThreshold, file);
    if (auto it = root.find("ignoreLayerCollisions"); it != root.end()) {
        if (!it->is_array()) {
            Diag::Error(file + ": ignoreLayerCollisions: expected a list of layer pairs");
            ok = false;
        } else {
            for (size_t i = 0; i < it->size(); ++i) {
                const json& pair = (*it)[i];
                // An entry of the wrong shape gets -1 and so shares the error path of an unknown
                // layer.
                int a = pair.is_array() && pair.size() == 2 ? LayerFrom(pair[0]) : -1;
                int b = pair.is_array() && pair.size() == 2 ? LayerFrom(pair[1]) : -1;
                if (a < 0 || b < 0) {
                    Diag::Error(file + ": ignoreLayerCollisions[" + std::to_string(i) +
                                "]: expected two known layer names or numbers 0..31; entry skipped");
                    ok = false;
                    continue;
                }
                s.SetLayersCollide(a, b, false);
            }
        }
    }
    if (auto it = root.find("wheelTunings"); it != root.end()) {
        if (!it->is_object()) {
            Diag::Error(file + ": wheelTunings: expected an object of named tunings");
            ok = false;
        } else {
            for (auto& [name, value] : it->items()) {
                if (!value.is_object()) {
                    Diag::Error(file + ": wheelTunings." + name + ": expected an object; skipped");
                    ok = false;
                    continue;
                }
                s.wheelTunings[name] = ReadTuning(value, file + ": wheelTunings." + name);
            }
        }
    }
    Current() = std::move(s);
    // Set even when ok is false, because the good entries are now in force.
    loadedFlag() = true;
    return ok;
}

bool PhysicsSettings::Load() {
    if (loadedFlag()) return true;
    std::string error;
    if (!Content::Resolve(kContentPath, &error)) {
        loadedFlag() = true;  // no file: the built-in defaults stand
        return true;
    }
    auto text = Content::ReadText(kContentPath, &error);
    if (!text) {
        Diag::Error(std::string(kContentPath) + ": " + error + "; physics settings keep their defaults");
        loadedFlag() = true;
        return false;
    }
    return LoadFromJson(*text, kContentPath);
}

}  // namespace engine
