// An input map is content a modder edits: it must be taken whole or refused whole with the map in
// use left as it was, and a taken map must survive every device driving it.
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/InputFeed.h"
#include "engine/input/InputMap.h"
#include "engine/scene/SceneModule.h"
#include "fuzz/FuzzInputMap.h"
#include "fuzz/FuzzTargets.h"

int FuzzInputMap(const uint8_t* data, size_t size) {
    ResetFuzzInputWorld();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::InputMap parsed;
    const bool ok = engine::InputMap::Parse(text, "fuzz.json", parsed);
    // Refused: the map in use must still be the one loaded before.
    if (!engine::Input::LoadMapFromText(text, "fuzz.json")) {
        if (ok) std::abort();  // the parser took it, the facade did not
        if (engine::Input::GetButton("Jump")) std::abort();
    } else if (!ok) {
        std::abort();
    }
    using engine::InputFeed;
    InputFeed::GamepadConnected(3);
    for (int frame = 0; frame < 6; ++frame) {
        const bool down = frame % 2 == 0;
        for (engine::KeyCode key : {engine::KeyCode::Space, engine::KeyCode::A, engine::KeyCode::D, engine::KeyCode::LeftControl})
            down ? InputFeed::KeyDown(key) : InputFeed::KeyUp(key);
        down ? InputFeed::MouseButtonDown(0) : InputFeed::MouseButtonUp(0);
        InputFeed::MouseMove({100.f * frame, 50.f}, {3.f, -2.f});
        InputFeed::MouseWheel({0, 1});
        InputFeed::GamepadAxisMoved(3, engine::GamepadAxis::LeftX, down ? 1.f : -0.3f);
        InputFeed::GamepadAxisMoved(3, engine::GamepadAxis::RightTrigger, down ? 0.9f : 0.f);
        down ? InputFeed::GamepadButtonDown(3, engine::GamepadButton::A) : InputFeed::GamepadButtonUp(3, engine::GamepadButton::A);
        engine::FrameLoop::RunFrame(1.0 / 60.0);
        for (const auto& b : parsed.buttons) (void)engine::Input::GetButton(b.name);
        for (const auto& a : parsed.axes) (void)engine::Input::GetAxis(a.name);
        (void)engine::Input::touchCount();
    }
    engine::Input::ResetState();
    engine::FrameLoop::ResetForTests();
    return 0;
}

#ifdef BRAWLER_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return FuzzInputMap(data, size); }
#endif
