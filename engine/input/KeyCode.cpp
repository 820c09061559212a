/*
 * Translates between keys and their names through one table expanded from the same macro list as
 * the enum, so a key's enum value is also its index in the table.
 */
#include "engine/input/KeyCode.h"

#include <array>
#include <cctype>

namespace engine {
namespace {

constexpr std::array<std::string_view, kKeyCodeCount> kNames = {
#define BRAWLER_KEYCODE_NAME(name) #name,
    BRAWLER_KEYCODES(BRAWLER_KEYCODE_NAME)
#undef BRAWLER_KEYCODE_NAME
};

// Sizes are compared first, so "Left" does not match "LeftShift"; the unsigned char casts keep
// tolower defined for bytes above 127.
bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
    // "None" is a value, not a key one can bind or press.
    for (int i = 1; i < kKeyCodeCount; ++i)
        if (equalsNoCase(kNames[static_cast<size_t>(i)], name)) return static_cast<KeyCode>(i);
    return std::nullopt;
}

std::string_view KeyCodeName(KeyCode key) {
    int i = static_cast<int>(key);
    if (i < 0 || i >= kKeyCodeCount) return kNames[0];
    return kNames[static_cast<size_t>(i)];
}

}  // namespace engine
