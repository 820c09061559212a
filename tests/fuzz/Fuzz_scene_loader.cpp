// Scene data from anywhere must be refused cleanly or loaded whole: never a crash, a hang or
// half a scene.
#include <string_view>

#include "engine/core/Log.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneModule.h"
#include "fuzz/FuzzTargets.h"

namespace {

// A component with one field of most kinds, so mutated field values reach every codec.
class FuzzProbe : public engine::Component {
public:
    float Radius = 1;
    engine::Vector3 Centre{0, 0, 0};
    engine::Ref<engine::GameObject> Follow;
    std::vector<std::string> Names;
    engine::LayerMask Mask;
    engine::Color Tint;
    void Update() override {
        if (auto* f = Follow.get()) transform()->LookAt(f->transform()->position());
        transform()->Rotate(engine::Vector3(0, Radius, 0));
    }
};

}  // namespace

BRAWLER_COMPONENT(FuzzProbe, engine::Component) {
    r.Field("Radius", &FuzzProbe::Radius);
    r.Field("Centre", &FuzzProbe::Centre);
    r.Field("Follow", &FuzzProbe::Follow);
    r.Field("Names", &FuzzProbe::Names);
    r.Field("Mask", &FuzzProbe::Mask);
    r.Field("Tint", &FuzzProbe::Tint);
}

int FuzzSceneLoader(const uint8_t* data, size_t size) {
    static bool quiet = (engine::LogRouter::SetEchoToStderr(false), true);
    (void)quiet;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (engine::SceneManager::LoadSceneFromJson(text, "fuzz.json")) {
        for (int i = 0; i < 3; ++i) engine::FrameLoop::RunFrame(1.0 / 60.0);
        engine::SceneDump::StateHash(*engine::SceneManager::GetActiveScene());
    }
    engine::FrameLoop::ResetForTests();
    return 0;
}

#ifdef BRAWLER_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return FuzzSceneLoader(data, size); }
#endif
