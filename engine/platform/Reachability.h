#pragma once
// Whether the internet can be reached, and how. Read from the system's network interfaces
// (Linux: /sys/class/net; mobile-broadband interfaces count as the carrier's network), or set
// for tests and bots: the run option "internetReachability" = none | carrier | lan, or
// SetOverride.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class NetworkReachability { NotReachable = 0, ReachableViaCarrierDataNetwork = 1, ReachableViaLocalAreaNetwork = 2 };

class Reachability {
public:
    static NetworkReachability internetReachability();
    static void SetOverride(std::optional<NetworkReachability> value);
    static std::optional<NetworkReachability> override() { return override_; }
    // "none", "carrier", "lan" (case as written); nullopt for anything else.
    static std::optional<NetworkReachability> Parse(std::string_view text);
    // From a folder laid out like /sys/class/net: one folder per interface with "operstate".
    static NetworkReachability FromInterfaces(const std::string& folder);

private:
    static inline std::optional<NetworkReachability> override_{};
};

}  // namespace engine
