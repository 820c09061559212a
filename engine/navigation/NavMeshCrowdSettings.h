#pragma once
// How the crowd of agents is simulated, and how it saves work on agents far from the focus (the
// point the player looks at). Read from the "crowd" block of content/navigation.json.
#include <string_view>

namespace engine {

struct NavMeshCrowdSettings {
    int maxAgents = 512;             // agents simulated at once (1..4096)
    float maxAgentRadius = 2.0f;     // m, largest radius an agent is expected to have
    float nearDistance = 30.0f;      // m from the focus: full steering, best avoidance
    float farDistance = 70.0f;       // m from the focus: beyond it agents step less often, no avoidance
    int farUpdateInterval = 4;       // frames between two steps of a far agent (1 = every frame)
    bool levelOfDetail = true;       // false: every agent gets the near treatment

    static NavMeshCrowdSettings LoadFromContent(std::string_view contentPath = "navigation.json");
    static NavMeshCrowdSettings FromJson(std::string_view jsonText, std::string_view fileName);
    // Clamps every field into its range with one diagnostic per change.
    void Validate(std::string_view source);
};

}  // namespace engine
