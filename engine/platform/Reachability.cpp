/*
 * Answers how the internet is reached from a forced value if one is set, otherwise by scanning the
 * network interface folders afresh on each call. Parse turns the option words into the same enum.
 */
#include "engine/platform/Reachability.h"

#include <filesystem>
#include <fstream>

namespace engine {

std::optional<NetworkReachability> Reachability::Parse(std::string_view text) {
    if (text == "none") return NetworkReachability::NotReachable;
    if (text == "carrier") return NetworkReachability::ReachableViaCarrierDataNetwork;
    if (text == "lan") return NetworkReachability::ReachableViaLocalAreaNetwork;
    return std::nullopt;
}

void Reachability::SetOverride(std::optional<NetworkReachability> value) { override_ = value; }

NetworkReachability Reachability::FromInterfaces(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    bool lan = false, carrier = false;
    // The error_code overloads do not throw: a folder that is absent or unreadable ends the loop,
    // and with no interface found the answer is NotReachable.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name == "lo") continue;
        std::ifstream in(it->path() / "operstate");
        std::string state;
        // A missing or empty operstate file counts as not up.
        if (!(in >> state) || state != "up") continue;
        // Mobile broadband devices: wwan*, rmnet* (Android modems), ccmni* (MediaTek), ppp*.
        bool mobile = name.rfind("wwan", 0) == 0 || name.rfind("rmnet", 0) == 0 || name.rfind("ccmni", 0) == 0 ||
                      name.rfind("ppp", 0) == 0;
        (mobile ? carrier : lan) = true;
    }
    // Local network wins: with eth0 and wwan0 both up, the result is ReachableViaLocalAreaNetwork.
    if (lan) return NetworkReachability::ReachableViaLocalAreaNetwork;
    if (carrier) return NetworkReachability::ReachableViaCarrierDataNetwork;
    return NetworkReachability::NotReachable;
}

NetworkReachability Reachability::internetReachability() {
    // Tests for presence, so a forced NotReachable also counts; nullopt restores scanning.
    if (override_) return *override_;
    return FromInterfaces("/sys/class/net");
}

}  // namespace engine
