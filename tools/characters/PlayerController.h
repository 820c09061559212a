#pragma once
// The player's animation state machine: every parameter the player code writes, the
// locomotion, action, driving and get-up states on layer 0, and the armed upper body on layer 1.
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace characters {

class PlayerController {
public:
    // clipFolder: the content folder of the rig's clips ("anim/brawler").
    static nlohmann::json Build(const std::string& clipFolder);
    // One state per clip, named as the clip, for characters whose code plays states by name;
    // clips are {state name, content path}.
    static nlohmann::json States(const std::string& name, const std::vector<std::pair<std::string, std::string>>& clips,
                                 const std::string& defaultState);
};

}  // namespace characters
