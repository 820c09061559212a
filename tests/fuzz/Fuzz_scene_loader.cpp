// Scene data from anywhere must be refused cleanly or loaded whole: never a crash, a hang or
// half a scene. An input may carry a prefab of its own after a line "--prefab--"; it is loaded
// as prefabs/fuzz_mutant.json, next to the small set of prefabs in tests/fuzz/content, so
// mutations reach prefab instances, overrides, prefab-reference fields and cycles.
#include <filesystem>
#include <fstream>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneModule.h"
#include "fuzz/FuzzTargets.h"

namespace {

// A component with one field of most kinds, so mutated field values reach every codec.
class FuzzProbe : public engine::Component {
public:
    float Radius = 1;                        // deg per frame of spin
    engine::Vector3 Centre{0, 0, 0};         // m
    engine::Ref<engine::GameObject> Follow;  // looked at each frame
    std::vector<std::string> Names;
    engine::LayerMask Mask;
    engine::Color Tint;
    engine::PrefabRef Spawn;  // instantiated once, at start
    void Start() override {
        if (Spawn) engine::Instantiate(Spawn, Centre, engine::Quaternion::identity());
    }
    void Update() override {
        if (auto* f = Follow.get()) transform()->LookAt(f->transform()->position());
        transform()->Rotate(engine::Vector3(0, Radius, 0));
    }
};

constexpr std::string_view kPrefabMark = "\n--prefab--\n";

const std::filesystem::path& mutantRoot() {
    static const std::filesystem::path root = [] {
        const char* base = std::getenv("BRAWLER_TEST_TMP");
        auto p = std::filesystem::path(base ? base : "/tmp") / ("brawler-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(p / "prefabs");
        return p;
    }();
    return root;
}

}  // namespace

BRAWLER_COMPONENT(FuzzProbe, engine::Component) {
    r.Field("Radius", &FuzzProbe::Radius);
    r.Field("Centre", &FuzzProbe::Centre);
    r.Field("Follow", &FuzzProbe::Follow);
    r.Field("Names", &FuzzProbe::Names);
    r.Field("Mask", &FuzzProbe::Mask);
    r.Field("Tint", &FuzzProbe::Tint);
    r.Field("Spawn", &FuzzProbe::Spawn);
}

int FuzzSceneLoader(const uint8_t* data, size_t size) {
    static bool ready = [] {
        engine::LogRouter::SetEchoToStderr(false);
        engine::Content::AddRoot(BRAWLER_FUZZ_CONTENT_DIR);
        engine::Content::AddRoot(mutantRoot().string());
        return true;
    }();
    (void)ready;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string_view prefab;
    if (size_t mark = text.find(kPrefabMark); mark != std::string_view::npos) {
        prefab = text.substr(mark + kPrefabMark.size());
        text = text.substr(0, mark);
    }
    auto mutant = mutantRoot() / "prefabs" / "fuzz_mutant.json";
    {
        std::ofstream out(mutant, std::ios::binary | std::ios::trunc);
        out.write(prefab.data(), static_cast<std::streamsize>(prefab.size()));
    }
    // Every input loads its prefabs afresh: a cached template would hide the mutant.
    engine::Assets::ClearCache();
    if (engine::SceneManager::LoadSceneFromJson(text, "fuzz.json")) {
        for (int i = 0; i < 3; ++i) engine::FrameLoop::RunFrame(1.0 / 60.0);
        engine::SceneDump::StateHash(*engine::SceneManager::GetActiveScene());
    }
    engine::FrameLoop::ResetForTests();
    engine::Assets::ClearCache();
    return 0;
}

#ifdef BRAWLER_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return FuzzSceneLoader(data, size); }
#endif
