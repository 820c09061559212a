/*
 * Holds two process-wide lists: modules that registered, and modules whose Install succeeded, in
 * that order of success. InstallAll works through a sorted copy of the first and fills the second,
 * which ShutdownAll walks backwards and empties.
 */
#include "engine/scene/EngineModule.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {
namespace {
// A function-local static is built on first use, so registering from another file's static
// initialiser works whatever the initialisation order.
std::vector<EngineModule*>& modules() {
    static std::vector<EngineModule*> m;
    return m;
}
std::vector<EngineModule*>& installed() {
    static std::vector<EngineModule*> m;
    return m;
}
}  // namespace

bool ModuleRegistry::Register(EngineModule* module) {
    modules().push_back(module);
    return true;
}

const std::vector<EngineModule*>& ModuleRegistry::Modules() { return modules(); }

bool ModuleRegistry::InstallAll(const EngineConfig& config) {
    auto list = modules();
    std::stable_sort(list.begin(), list.end(),
                     [](EngineModule* a, EngineModule* b) { return a->InstallOrder() < b->InstallOrder(); });
    for (EngineModule* m : list) {
        // A repeated call skips modules already running. After a failure, those installed earlier
        // stay listed for ShutdownAll.
        if (std::find(installed().begin(), installed().end(), m) != installed().end()) continue;
        if (!m->Install(config)) {
            Diag::Error(std::string("engine module '") + m->ModuleName() + "' failed to start");
            return false;
        }
        installed().push_back(m);
    }
    return true;
}

void ModuleRegistry::ShutdownAll() {
    auto& list = installed();
    for (auto it = list.rbegin(); it != list.rend(); ++it) (*it)->Shutdown();
    list.clear();
}

}  // namespace engine
