#pragma once
// The quality table and the level in use. Cheap settings (shadows on or off, shadow and draw
// distance, particle budget) change at once; expensive ones (shadow map resolution, render
// scale: both reallocate GPU targets) change at once only when asked to, otherwise they wait
// for the next scene load.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/QualityLevel.h"

namespace engine {

class QualitySettings {
public:
    // Reads a table from content ("quality.json"). A missing or malformed table keeps the
    // built-in one (Low, Medium, High) with one diagnostic naming the file and the key.
    static bool LoadTable(std::string_view contentPath = "quality.json");
    // The same from text; file names the source in diagnostics. All or nothing.
    static bool LoadFromJson(const std::string& text, const std::string& file);
    static void UseBuiltInTable();

    // Index into the table; out-of-range values are refused with a diagnostic.
    static void SetQualityLevel(int index, bool applyExpensiveChanges = true);
    static int GetQualityLevel() { return level_; }
    static std::vector<std::string> names();
    static int levelCount() { return static_cast<int>(table_.size()); }
    static const QualityLevel& level(int index);
    // The level the table file names as the first choice.
    static int defaultLevel() { return defaultLevel_; }

    // What the renderer uses now (the chosen level, with expensive settings possibly older).
    static const QualityLevel& current() { return applied_; }
    static bool hasPendingExpensiveChanges() { return pending_; }
    static void ApplyPendingExpensiveChanges();
    // Bumped whenever current() changes, so GPU targets know when to follow.
    static uint64_t revision() { return revision_; }

    static void ResetForTests();

private:
    static inline std::vector<QualityLevel> table_{};
    static inline int level_ = 0;
    static inline int defaultLevel_ = 0;
    static inline QualityLevel applied_{};
    static inline bool pending_ = false;
    static inline uint64_t revision_ = 1;
};

}  // namespace engine
