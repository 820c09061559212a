// An input script names files and lines from a user: it must be refused whole with a reason or
// run to its end through the input step, never crash, hang or leave a control stuck that the
// script released. Each input runs at most a few seconds of frames.
#include <string_view>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/scene/SceneModule.h"
#include "fuzz/FuzzInputMap.h"
#include "fuzz/FuzzTargets.h"

int FuzzInputScript(const uint8_t* data, size_t size) {
    ResetFuzzInputWorld();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (engine::InputScript::LoadText(text, "fuzz.txt")) {
        for (int frame = 0; frame < 240 && engine::InputScript::running(); ++frame) {
            engine::FrameLoop::RunFrame(1.0 / 60.0);
            for (const char* name : kFuzzButtons) (void)engine::Input::GetButtonDown(name);
            for (const char* name : kFuzzAxes) (void)engine::Input::GetAxis(name);
            for (int i = 0; i < engine::Input::touchCount(); ++i) (void)engine::Input::GetTouch(i);
        }
    }
    engine::InputScript::Stop();
    engine::Input::ResetState();
    engine::FrameLoop::ResetForTests();
    return 0;
}

#ifdef BRAWLER_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return FuzzInputScript(data, size); }
#endif
