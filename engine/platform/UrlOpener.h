#pragma once
// Opens a web address in the system's browser. Only http and https addresses with a host and
// the characters RFC 3986 allows are handed on, as one argument to xdg-open started without a
// shell; anything else is refused with a diagnostic. Headless runs only log the address.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class UrlOpener {
public:
    // Starts a program from an argument vector; false when it could not be started.
    using Launcher = std::function<bool(const std::vector<std::string>& argv)>;

    // True when the address was handed to the opener.
    static bool OpenURL(std::string_view url);
    // Whether the address may be opened; the reason otherwise.
    static bool IsAllowed(std::string_view url, std::string* reason = nullptr);

    static void SetLauncher(Launcher launcher);  // tests and headless runs
    static void UseSystemLauncher();
    static bool SpawnDetached(const std::vector<std::string>& argv);
    // Collects finished opener processes (called from the event pump).
    static void ReapChildren();
};

}  // namespace engine
