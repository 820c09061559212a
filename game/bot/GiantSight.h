#pragma once
// What the bot knows of the giants, as a player knows it: a giant is seen while some of its body,
// from the feet to the head, is inside the view camera's frustum; one out of view is remembered
// where it was last seen and moved on as a player expects, toward the player at a giant's walk,
// and forgotten a while later unless the ground still shakes (a giant within shaking range).
// Remembered spots that come into view with no giant there are dropped: it has gone elsewhere.
//
// Look() once a frame; Positions() is then everything the route planner goes by.
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"

namespace engine {
class Camera;
class GameObject;
}  // namespace engine

class GiantSight {
public:
    static constexpr float kPace = 2.4f;            // m/s, a giant's walk as seen (a little over it, to be safe)
    static constexpr float kReach = 4.f;            // m; a remembered giant is not moved nearer the player than this
    static constexpr double kForgetAfter = 20.0;    // s out of view before a giant is forgotten
    static constexpr double kShakeFelt = 2.0;       // s a ground shake is felt for (they come every 1.5 s)
    static constexpr float kDefaultHeight = 10.f;   // m, a giant with no drawn body to measure
    static constexpr float kLookedAt = 0.15f;       // part of the screen at each edge too near it to be sure
    static constexpr double kMissingAfter = 1.0;    // s out of view before a spot looked at counts as empty

    struct Known {
        engine::Ref<engine::GameObject> giant;  // the one seen (null once it is gone)
        engine::Vector3 position;               // m, where it is believed to stand
        double seenAt = 0;                      // s, the last look it was in view
        bool inView = false;                    // in view at the last look
    };

    // One look through the view camera (null: nothing is seen) from the player at `player`.
    // groundShakes: the camera shook from the giants a moment ago. now: s, only ever growing.
    void Look(const engine::Camera* view, const engine::Vector3& player, bool groundShakes, double now);
    void Clear();

    const std::vector<Known>& known() const { return known_; }
    std::vector<engine::Vector3> Positions() const;
    // A giant has been seen since the last Clear().
    bool met() const { return met_; }

    // A point inside the camera's frustum (on screen, in front, short of the far plane); margin:
    // the part of the screen's width and height kept clear at each edge.
    static bool InView(const engine::Camera& view, const engine::Vector3& point, float margin = 0.f);
    // Any of a few points up a body of `height` m standing at `feet` is in view.
    static bool BodyInView(const engine::Camera& view, const engine::Vector3& feet, float height, float margin = 0.f);
    // m from the object's feet to the top of what is drawn of it.
    static float HeightOf(engine::GameObject* giant);

private:
    struct Height {
        engine::Ref<engine::GameObject> giant;
        float metres = kDefaultHeight;
    };
    float CachedHeight(engine::GameObject* giant);

    std::vector<Known> known_;
    std::vector<Height> heights_;  // measured once per giant: the walk barely changes it
    double lastLook_ = -1;
    bool met_ = false;
};
