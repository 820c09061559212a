/*
 * Checks a web address and passes it to a replaceable launcher, which by default spawns the system
 * opener as a child process. OpenURL runs IsAllowed first, so a launcher never receives an address
 * that failed the check. Process ids of started children stay in a shared list until ReapChildren
 * finds them finished, which happens on each later spawn and whenever it is called directly.
 */
#include "engine/platform/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "engine/core/Log.h"

// POSIX leaves this declaration to the program; the opener inherits our environment through it.
extern char** environ;

namespace engine {
namespace {

std::vector<pid_t>& children() {
    static std::vector<pid_t> c;
    return c;
}

UrlOpener::Launcher& launcher() {
    static UrlOpener::Launcher l = [](const std::vector<std::string>& argv) { return UrlOpener::SpawnDetached(argv); };
    return l;
}

bool allowedChar(unsigned char c) {
    if (std::isalnum(c)) return true;
    static const std::string_view marks = "-._~:/?#[]@!$&'()*+,;=%";
    return marks.find(static_cast<char>(c)) != std::string_view::npos;
}

// Makes an address fit for one log line: at most 200 bytes, with each byte outside printable ASCII
// shown as '?', so a line break cannot split the message.
std::string shown(std::string_view url) {
    std::string s;
    for (unsigned char c : url.substr(0, 200)) s += (c >= 0x20 && c < 0x7f) ? static_cast<char>(c) : '?';
    return s;
}

}  // namespace

bool UrlOpener::IsAllowed(std::string_view url, std::string* reason) {
    auto refuse = [&](const std::string& why) {
        if (reason) *reason = why;
        return false;
    };
    if (url.empty()) return refuse("the address is empty");
    if (url.size() > 2048) return refuse("the address is longer than 2048 characters");
    size_t colon = url.find("://");
    if (colon == std::string_view::npos) return refuse("the address has no scheme (http:// or https://)");
    std::string scheme(url.substr(0, colon));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    if (scheme != "http" && scheme != "https") return refuse("scheme '" + scheme + "' is not http or https");
    for (unsigned char c : url)
        if (!allowedChar(c)) return refuse("the address holds a character outside RFC 3986 (code " + std::to_string(c) + ")");
    std::string_view rest = url.substr(colon + 3);
    size_t hostEnd = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, hostEnd);
    // User info ends at the last '@', so "user@host:80" leaves "host:80", while "user@" and
    // "user@:80" leave no host and are refused below.
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
    if (authority.empty() || authority.front() == ':') return refuse("the address has no host");
    return true;
}

bool UrlOpener::OpenURL(std::string_view url) {
    std::string why;
    if (!IsAllowed(url, &why)) {
        Diag::Error("OpenURL: refused '" + shown(url) + "': " + why);
        return false;
    }
    std::vector<std::string> argv = {"xdg-open", std::string(url)};
    if (!launcher()(argv)) {
        Diag::Error("OpenURL: could not start the system opener for '" + shown(url) + "'");
        return false;
    }
    return true;
}

void UrlOpener::SetLauncher(Launcher l) { launcher() = std::move(l); }

void UrlOpener::UseSystemLauncher() {
    launcher() = [](const std::vector<std::string>& argv) { return SpawnDetached(argv); };
}

bool UrlOpener::SpawnDetached(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    std::vector<char*> args;
    // The pointers borrow from argv, which outlives the call; posix_spawnp wants non-const
    // pointers but does not write to the strings.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp runs the program directly from the argument vector: no shell sees the text.
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
    children().push_back(pid);
    ReapChildren();
    return true;
}

void UrlOpener::ReapChildren() {
    auto& c = children();
    c.erase(std::remove_if(c.begin(), c.end(),
                           [](pid_t pid) {
                               int status = 0;
                               // With WNOHANG, 0 means still running, so the id stays. A finished
                               // child returns its id and an error returns -1; both leave the
                               // list. Without this wait, finished openers would remain as
                               // zombies.
                               return waitpid(pid, &status, WNOHANG) != 0;
                           }),
            c.end());
}

}  // namespace engine
