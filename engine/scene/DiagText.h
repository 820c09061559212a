#pragma once
// Values quoted in diagnostics. Whatever bad data holds (a 10 MB array, 100k nested lists,
// control bytes) the message stays one short line: values are cut, nesting is elided, and
// bytes a terminal would act on are escaped.
#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class DiagText {
public:
    static constexpr size_t kMaxValueChars = 60;

    // A JSON value as compact text, at most about maxChars long ("[1, 2, ...]" when cut).
    static std::string Preview(const nlohmann::json& value, size_t maxChars = kMaxValueChars);
    // Text from a file (a name, a key, a word of a script): control bytes as \xNN, cut at
    // maxChars (on a character boundary) with "..." appended.
    static std::string Clip(std::string_view text, size_t maxChars = kMaxValueChars);
};

}  // namespace engine
