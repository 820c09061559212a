#include "engine/storage/PreferenceFlushSystem.h"

#include "engine/scene/EngineModule.h"
#include "engine/scene/FrameLoop.h"
#include "engine/storage/PreferenceStore.h"

namespace engine {

void PreferenceFlushSystem::EndOfFrame() {
    // A no-op when nothing changed (a few nanoseconds).
    PreferenceStore::Flush();
}

// Both run after the components' own handlers, so the keys they write on the way out are kept.
void PreferenceFlushSystem::AfterApplicationPause(bool paused) {
    if (paused) PreferenceStore::Flush();
}

void PreferenceFlushSystem::ApplicationQuit() { PreferenceStore::Flush(); }

PreferenceFlushSystem& PreferenceFlushSystem::Instance() {
    static PreferenceFlushSystem system;
    return system;
}

namespace {

class StorageModule final : public EngineModule {
public:
    const char* ModuleName() const override { return "storage"; }
    int InstallOrder() const override { return 20; }
    bool Install(const EngineConfig& config) override {
        // A store that cannot be opened has said why; the game then runs on an in-memory
        // store rather than not at all.
        PreferenceStore::Open(config.dataDir.empty() ? PreferenceStore::DefaultDirectory()
                                                     : std::filesystem::path(config.dataDir));
        FrameLoop::AddSystem(&PreferenceFlushSystem::Instance());
        return true;
    }
    void Shutdown() override {
        FrameLoop::RemoveSystem(&PreferenceFlushSystem::Instance());
        PreferenceStore::Close();
    }
};

StorageModule g_module;
[[maybe_unused]] const bool g_registered = ModuleRegistry::Register(&g_module);

}  // namespace
}  // namespace engine
