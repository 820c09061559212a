#pragma once
// Scripted input: a timeline of button, axis, key, mouse, pad and touch events that feeds the
// same InputFeed calls a device does, so a scripted run and a played run take the same paths.
// Used by --input-script FILE, tests and the bot. The format is documented in
// docs/input-script.md; a file with any bad line is refused whole (each fault named by file and
// line) and nothing of it runs.
#include <string>
#include <string_view>

#include "engine/input/Input.h"

namespace engine {

class InputScript {
public:
    // Replaces any script that is running. False (nothing runs) when the file is missing or bad.
    static bool LoadFile(const std::string& path);
    static bool LoadText(std::string_view text, const std::string& sourceName);
    static void Stop();

    static bool running();         // a script is loaded and has steps left
    static size_t pendingSteps();  // steps not yet fed (releases of holds included)

    // Far above any real script (about 800,000 lines); larger files, and endless ones such as
    // /dev/zero, are refused unread.
    static constexpr size_t kMaxFileBytes = size_t{16} << 20;

    // Feeds its events just before the input step picks them up, in the same frame.
    static constexpr int kPriority = Input::kEventsPriority - 1;
};

}  // namespace engine
