/*
 * Reads the "crowd" block of a JSON document into simulation settings. The loader fetches the text
 * and passes it to the parser, which overlays entries of the right type on the defaults and then
 * clamps the result. A missing file, malformed text or an absent block yields plain defaults, and
 * an entry of the wrong type costs only that field.
 */
#include "engine/navigation/NavMeshCrowdSettings.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Log.h"
#include "engine/scene/Content.h"

namespace engine {

NavMeshCrowdSettings NavMeshCrowdSettings::LoadFromContent(std::string_view contentPath) {
    std::string error;
    auto text = Content::ReadText(contentPath, &error);
    if (!text) {
        Diag::Warning("navigation settings '" + std::string(contentPath) + "' not loaded (" + error +
                      "); using the default crowd");
        return {};
    }
    return FromJson(*text, contentPath);
}

NavMeshCrowdSettings NavMeshCrowdSettings::FromJson(std::string_view jsonText, std::string_view fileName) {
    NavMeshCrowdSettings s;
    const std::string where = "navigation settings '" + std::string(fileName) + "' crowd";
    auto doc = nlohmann::json::parse(jsonText, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        Diag::Error("navigation settings '" + std::string(fileName) + "': not a JSON object; using the default crowd");
        return s;
    }
    auto it = doc.find("crowd");
    if (it == doc.end()) return s;
    if (!it->is_object()) {
        Diag::Error(where + ": must be an object; using the default crowd");
        return s;
    }
    // Both readers search the object that it points to inside doc, and leave out alone when the
    // key is absent or has another type.
    auto readFloat = [&](const char* key, float& out) {
        if (auto v = it->find(key); v != it->end()) {
            if (v->is_number()) out = v->get<float>();
            else Diag::Error(where + ": \"" + key + "\" must be a number");
        }
    };
    auto readInt = [&](const char* key, int& out) {
        if (auto v = it->find(key); v != it->end()) {
            if (v->is_number_integer()) out = v->get<int>();
            else Diag::Error(where + ": \"" + key + "\" must be an integer");
        }
    };
    readInt("maxAgents", s.maxAgents);
    readFloat("maxAgentRadius", s.maxAgentRadius);
    readFloat("nearDistance", s.nearDistance);
    readFloat("farDistance", s.farDistance);
    readInt("farUpdateInterval", s.farUpdateInterval);
    if (auto v = it->find("levelOfDetail"); v != it->end()) {
        // Numbers aren't converted, so 1 or 0 is reported and the default stays.
        if (v->is_boolean()) s.levelOfDetail = v->get<bool>();
        else Diag::Error(where + ": \"levelOfDetail\" must be true or false");
    }
    s.Validate(where);
    return s;
}

void NavMeshCrowdSettings::Validate(std::string_view source) {
    const NavMeshCrowdSettings d;
    // An integer has a nearest bound in each case, so no fallback is needed: maxAgents 5000
    // becomes 4096.
    auto fixInt = [&](int& v, int lo, int hi, const char* key) {
        if (v >= lo && v <= hi) return;
        int fixed = v < lo ? lo : hi;
        Diag::Error(std::string(source) + ": " + key + " " + std::to_string(v) + " is outside " + std::to_string(lo) +
                    ".." + std::to_string(hi) + "; using " + std::to_string(fixed));
        v = fixed;
    };
    auto fixFloat = [&](float& v, float lo, float hi, float fallback, const char* key) {
        if (std::isfinite(v) && v >= lo && v <= hi) return;
        // NaN and the infinities take the fallback; a finite value moves to the nearer bound.
        float fixed = std::isfinite(v) ? std::fmin(std::fmax(v, lo), hi) : fallback;
        Diag::Error(std::string(source) + ": " + key + " " + std::to_string(v) + " is outside " + std::to_string(lo) +
                    ".." + std::to_string(hi) + "; using " + std::to_string(fixed));
        v = fixed;
    };
    fixInt(maxAgents, 1, 4096, "maxAgents");
    fixInt(farUpdateInterval, 1, 16, "farUpdateInterval");
    fixFloat(maxAgentRadius, 0.1f, 10.0f, d.maxAgentRadius, "maxAgentRadius");
    fixFloat(nearDistance, 0.0f, 10000.0f, d.nearDistance, "nearDistance");
    // nearDistance must already be corrected, because it is the lower bound here: with
    // nearDistance 80, a farDistance of 70 becomes 80. Its own upper limit is the same 10000, so
    // the range can't be empty.
    fixFloat(farDistance, nearDistance, 10000.0f, d.farDistance, "farDistance");
}

}  // namespace engine
