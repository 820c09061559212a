/*
 * Turns JSON values and raw text into short strings for error messages. Preview walks a value
 * recursively and appends to one shared string, whose current length is the budget already spent;
 * a false result travels up the recursion and stops the walk, while each level still closes its
 * own bracket. Keys and string values go through Clip, so they get the same escaping as plain
 * text.
 */
#include "engine/scene/DiagText.h"

#include <cstdio>
#include <nlohmann/json.hpp>

namespace engine {
namespace {

// Bounds both the recursion and the nesting shown: the fifth level is elided, so [[[[[1]]]]]
// prints as [[[[[...]]]]].
constexpr int kMaxPreviewDepth = 4;

// Appends at most until out reaches limit; returns false once the budget is spent.
bool appendPreview(const nlohmann::json& j, std::string& out, size_t limit, int depth) {
    if (out.size() >= limit) return false;
    switch (j.type()) {
        case nlohmann::json::value_t::array:
        case nlohmann::json::value_t::object: {
            bool isArray = j.is_array();
            if (j.empty()) {
                out += isArray ? "[]" : "{}";
                return true;
            }
            if (depth >= kMaxPreviewDepth) {
                out += isArray ? "[...]" : "{...}";
                return true;
            }
            out += isArray ? '[' : '{';
            bool first = true;
            for (auto it = j.begin(); it != j.end(); ++it) {
                if (!first) out += ", ";
                first = false;
                // Tested after the separator is added, so a cut list ends in ", ...". With limit
                // 6, [1, 2, 3] has grown to "[1, 2, " (7 characters) here and ends as "[1, 2,
                // ...]", which is why the limit is approximate.
                if (out.size() >= limit) {
                    out += "...";
                    out += isArray ? ']' : '}';
                    return false;
                }
                if (!isArray) {
                    out += '"' + DiagText::Clip(it.key(), 24) + "\": ";
                }
                if (!appendPreview(*it, out, limit, depth + 1)) {
                    out += isArray ? ']' : '}';
                    return false;
                }
            }
            out += isArray ? ']' : '}';
            return true;
        }
        case nlohmann::json::value_t::string:
            // The string gets what is left of the budget: with limit 60 and 50 characters written,
            // 10. The quotes and a possible "..." come on top.
            out += '"' + DiagText::Clip(j.get_ref<const std::string&>(), limit > out.size() ? limit - out.size() : 1) + '"';
            return true;
        default:
            // Scalars are short by nature.
            out += j.dump();
            return true;
    }
}

}  // namespace

std::string DiagText::Preview(const nlohmann::json& value, size_t maxChars) {
    std::string out;
    appendPreview(value, out, maxChars, 0);
    return out;
}

std::string DiagText::Clip(std::string_view text, size_t maxChars) {
    std::string out;
    size_t i = 0;
    for (; i < text.size() && out.size() < maxChars; ++i) {
        // Plain char may be signed; without the cast, UTF-8 bytes from 0x80 up would be negative
        // and count as control bytes.
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (i < text.size()) {
        // Do not leave half a UTF-8 sequence before the ellipsis.
        while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80) out.pop_back();
        // The lead byte goes too once its continuation bytes are gone, so the last multi-byte
        // character before the cut is dropped whole, even if it was complete.
        if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xC0) out.pop_back();
        out += "...";
    }
    return out;
}

}  // namespace engine
