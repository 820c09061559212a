#pragma once
// A path across the navigation mesh: its corners from start to end and how complete it is.
#include <vector>

#include "engine/core/Vector3.h"

namespace engine {

enum class NavMeshPathStatus { PathComplete, PathPartial, PathInvalid };

class NavMeshPath {
public:
    std::vector<Vector3> corners;  // m, world points; first = start, last = end (or nearest reach)
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;

    void ClearCorners() {
        corners.clear();
        status = NavMeshPathStatus::PathInvalid;
    }
    // m, the sum of the corner-to-corner lengths.
    float Length() const {
        float total = 0.0f;
        for (size_t i = 1; i < corners.size(); ++i) total += Vector3::Distance(corners[i - 1], corners[i]);
        return total;
    }
};

}  // namespace engine
