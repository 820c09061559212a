/*
 * Assembles animation state machines as JSON values in memory. Build makes the player's: small
 * helpers produce conditions and transitions, these go into states, the states into two layers,
 * and the layers into the result beside the parameter list. States makes a flat machine with one
 * layer and no transitions. Everything is linked by plain strings, so a renamed state or parameter
 * has to be changed in each transition, condition and blend tree that mentions it.
 */
#include "tools/characters/PlayerController.h"

namespace characters {

using nlohmann::json;

namespace {

// A threshold of 0 is left out of the object. The conditions in Build use just If and IfNot on
// bools and triggers, so none of them carries one.
json cond(const char* parameter, const char* mode, float threshold = 0.0f) {
    json c = {{"parameter", parameter}, {"mode", mode}};
    if (threshold != 0.0f) c["threshold"] = threshold;
    return c;
}

// A transition driven by its conditions alone, with no exit time keys.
json to(const char* state, json conditions, float duration = 0.15f) {
    return {{"to", state}, {"conditions", std::move(conditions)}, {"duration", duration}};
}

// A transition tied to an exit time. With the default empty conditions the time alone decides;
// passing some makes it wait for them as well.
json after(const char* state, float exitTime, float duration = 0.2f, json conditions = json::array()) {
    return {{"to", state}, {"hasExitTime", true}, {"exitTime", exitTime}, {"duration", duration},
            {"conditions", std::move(conditions)}};
}

}  // namespace

json PlayerController::Build(const std::string& folder) {
    // With the folder "anim/brawler", "idle" becomes "anim/brawler/idle.json".
    auto clip = [&](const char* file) { return folder + "/" + file + ".json"; };
    json params = json::array();
    for (const char* f : {"vertical", "horizontal", "velocity", "bodyrotation"})
        params.push_back({{"name", f}, {"type", "Float"}});
    // Only isgrounded starts true. Otherwise Locomotion, the default state, would meet its
    // condition for Fall before the player code had written anything.
    for (const char* b : {"crouched", "isgrounded", "jumping", "running", "armed", "driving"})
        params.push_back({{"name", b}, {"type", "Bool"}, {"default", std::string(b) == "isgrounded"}});
    for (const char* t : {"die", "roll", "punch", "reload", "pullbolt"}) params.push_back({{"name", t}, {"type", "Trigger"}});

    json armedTree = {{"type", "2DFreeformDirectional"}, {"parameterX", "horizontal"}, {"parameterY", "vertical"}};
    // json::array is spelled out because nlohmann reads a braced list of string and value pairs as
    // an object, while children has to stay a list even with one entry.
    json children = json::array({{{"clip", clip("armed_idle")}, {"position", {0, 0}}}});
    struct D {
        const char* file;
        float x, y;
    };
    for (const D& d : {D{"forward", 0, 1}, D{"backward", 0, -1}, D{"left", -1, 0}, D{"right", 1, 0}}) {
        // Walk clips sit 1.5 from the centre and run clips 3.0, so left gives (-1.5, 0) and (-3,
        // 0). horizontal and vertical must be written on that scale, unlike velocity, whose clips
        // lie between 0 and 1.
        children.push_back({{"clip", clip((std::string("armed_walk_") + d.file).c_str())}, {"position", {1.5f * d.x, 1.5f * d.y}}});
        children.push_back({{"clip", clip((std::string("armed_run_") + d.file).c_str())}, {"position", {3.0f * d.x, 3.0f * d.y}}});
    }
    armedTree["children"] = children;

    json base = json::array();
    base.push_back({{"name", "Locomotion"},
                    {"blendTree", {{"type", "1D"}, {"parameter", "velocity"},
                                   {"children", json::array({{{"clip", clip("idle")}, {"threshold", 0.0}},
                                                             {{"clip", clip("walk")}, {"threshold", 0.5}},
                                                             {{"clip", clip("run")}, {"threshold", 1.0}}})}}},
                    {"transitions", json::array({to("Crouch", {cond("crouched", "If")}),
                                                 to("Armed Locomotion", {cond("armed", "If")}),
                                                 to("Jump", {cond("jumping", "If")}),
                                                 to("Fall", {cond("isgrounded", "IfNot")}, 0.25f),
                                                 to("Punch Right", {cond("punch", "If")}, 0.08f)})}});
    // Arming has no transition here: a crouched character first returns to Locomotion, which then
    // leads on to Armed Locomotion.
    base.push_back({{"name", "Crouch"},
                    {"blendTree", {{"type", "1D"}, {"parameter", "velocity"},
                                   {"children", json::array({{{"clip", clip("crouch_idle")}, {"threshold", 0.0}},
                                                             {{"clip", clip("crouch_walk")}, {"threshold", 0.5}}})}}},
                    {"transitions", json::array({to("Locomotion", {cond("crouched", "IfNot")}),
                                                 to("Jump", {cond("jumping", "If")})})}});
    // There is no way from here to the punches or to Crouch; both start from the unarmed
    // Locomotion.
    base.push_back({{"name", "Armed Locomotion"},
                    {"blendTree", armedTree},
                    {"transitions", json::array({to("Locomotion", {cond("armed", "IfNot")}),
                                                 to("Jump", {cond("jumping", "If")}),
                                                 to("Fall", {cond("isgrounded", "IfNot")}, 0.25f)})}});
    // Does not test isgrounded, so even a short jump passes through Fall, which then picks the
    // landing state.
    base.push_back({{"name", "Jump"}, {"clip", clip("jump")}, {"transitions", json::array({after("Fall", 0.9f)})}});
    // On landing exactly one of the two holds, so an armed character goes straight back to its own
    // locomotion without a detour through the unarmed one.
    base.push_back({{"name", "Fall"},
                    {"clip", clip("fall")},
                    {"transitions", json::array({to("Locomotion", {cond("isgrounded", "If"), cond("armed", "IfNot")}, 0.1f),
                                                 to("Armed Locomotion", {cond("isgrounded", "If"), cond("armed", "If")}, 0.1f)})}});
    // Entered through the any-state list below. It returns to Locomotion even when armed, and the
    // armed condition there leads on.
    base.push_back({{"name", "Roll"}, {"clip", clip("roll")}, {"transitions", json::array({after("Locomotion", 0.95f, 0.1f)})}});
    // Punches chain: another punch late in one plays the next, otherwise back to locomotion.
    base.push_back({{"name", "Punch Right"}, {"clip", clip("punch_right")},
                    {"transitions", json::array({after("Punch Left", 0.45f, 0.08f, {cond("punch", "If")}),
                                                 after("Locomotion", 0.95f, 0.15f)})}});
    base.push_back({{"name", "Punch Left"}, {"clip", clip("punch_left")},
                    {"transitions", json::array({after("Punch Up", 0.45f, 0.08f, {cond("punch", "If")}),
                                                 after("Locomotion", 0.95f, 0.15f)})}});
    // Closes the chain: a further punch goes back to Punch Right, so the three repeat for as long
    // as punches keep coming.
    base.push_back({{"name", "Punch Up"}, {"clip", clip("punch_up")},
                    {"transitions", json::array({after("Punch Right", 0.5f, 0.08f, {cond("punch", "If")}),
                                                 after("Locomotion", 0.95f, 0.15f)})}});
    // Has no transitions of its own, so the character stays down until an any-state entry or
    // outside code moves it.
    base.push_back({{"name", "Die"}, {"clip", clip("die")}});
    // No transition leads to either get-up state; code has to start them by name.
    base.push_back({{"name", "Get Up From Back"}, {"clip", clip("get_up_from_back")},
                    {"transitions", json::array({after("Locomotion", 1.0f, 0.1f)})}});
    base.push_back({{"name", "Get Up From Belly"}, {"clip", clip("get_up_from_belly")},
                    {"transitions", json::array({after("Locomotion", 1.0f, 0.1f)})}});
    base.push_back({{"name", "Driving"}, {"clip", clip("sit_car")},
                    {"transitions", json::array({to("Locomotion", {cond("driving", "IfNot")}, 0.2f)})}});
    json anyState = json::array();
    json die = to("Die", {cond("die", "If")}, 0.1f);
    die["canTransitionToSelf"] = false;
    json roll = to("Roll", {cond("roll", "If")}, 0.08f);
    roll["canTransitionToSelf"] = false;
    // driving is a bool that stays set for the whole ride, so without the self-transition ban
    // below its condition would keep matching inside Driving and could restart it.
    json drive = to("Driving", {cond("driving", "If")}, 0.2f);
    drive["canTransitionToSelf"] = false;
    anyState.push_back(die);
    anyState.push_back(roll);
    anyState.push_back(drive);

    // Reload and Pull Bolt live on this layer alone, so the base layer keeps its own state while
    // they run.
    json upper = json::array();
    upper.push_back({{"name", "Armed Idle"}, {"clip", clip("armed_idle")},
                     {"transitions", json::array({to("Reload", {cond("reload", "If")}, 0.1f),
                                                  to("Pull Bolt", {cond("pullbolt", "If")}, 0.05f)})}});
    upper.push_back({{"name", "Reload"}, {"clip", clip("reload")}, {"transitions", json::array({after("Armed Idle", 0.95f, 0.15f)})}});
    upper.push_back({{"name", "Pull Bolt"}, {"clip", clip("pull_bolt")},
                     {"transitions", json::array({after("Armed Idle", 0.95f, 0.1f)})}});

    json layers = json::array();
    layers.push_back({{"name", "Base Layer"}, {"states", base}, {"anyState", anyState}, {"defaultState", "Locomotion"}, {"ikPass", true}});
    // The weight of 0 keeps this layer without effect until code raises it. In HumanoidRig the
    // chest, head and arms descend from Spine, while the legs hang from Hips.
    layers.push_back({{"name", "Armed Upper Body"}, {"weight", 0.0}, {"mask", json::array({"Spine"})},
                      {"states", upper}, {"defaultState", "Armed Idle"}, {"ikPass", true}});
    return {{"name", "Player"}, {"parameters", params}, {"layers", layers}};
}

// Paths are taken as given, with no folder or extension added as in Build, and the states keep the
// order of clips. defaultState is not checked against them, so the caller must pass a name that is
// in the list.
json PlayerController::States(const std::string& name, const std::vector<std::pair<std::string, std::string>>& clips,
                              const std::string& defaultState) {
    json states = json::array();
    for (const auto& [state, path] : clips) states.push_back({{"name", state}, {"clip", path}});
    json layer = {{"name", "Base Layer"}, {"states", states}, {"defaultState", defaultState}, {"ikPass", true}};
    return {{"name", name}, {"parameters", json::array()}, {"layers", json::array({layer})}};
}

}  // namespace characters
