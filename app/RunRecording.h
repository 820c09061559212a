#pragma once
// A recorded run (--record FILE, --replay FILE): how it started, then per frame the real seconds
// the frame was given, the input events its input step took and the state hash at its end.
//
// The file is JSON lines: a header object, then one object per frame:
//   {"recording":1,"seed":7,"scene":"0","width":1280,"height":720,"frame_seconds":0.0166...}
//   {"dt":0.016666666666666666,"hash":"00ab...","events":[{"t":"KeyDown","code":4}]}
// Numbers are written so they read back bit for bit, which a replay needs. A file with any bad
// line is refused whole, naming the file and the line.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputEvent.h"

class RunRecording {
public:
    struct Frame {
        double seconds = 0;                     // s of real time handed to the frame
        std::string hash;                       // state hash at the frame's end
        std::vector<engine::InputEvent> events; // what the frame's input step took
    };

    uint32_t seed = 1;
    std::string scene;         // as --scene took it
    int width = 1280;          // px, the screen touches were made on
    int height = 720;          // px
    double frameSeconds = 1.0 / 60.0;  // s, the headless step
    std::string ads;           // as --ads took it ("" = the default)
    std::vector<Frame> frames;

    std::string ToText() const;
    // nullopt with the reason in error ("FILE:LINE: ...") when any line is bad.
    static std::optional<RunRecording> Parse(std::string_view text, const std::string& source, std::string* error);
    static std::optional<RunRecording> LoadFile(const std::string& path, std::string* error);

    // Far above an hour of play at 60 frames a second; /dev/zero and the like are refused unread.
    static constexpr size_t kMaxFileBytes = size_t{512} << 20;
    static constexpr int kFormat = 1;
};
