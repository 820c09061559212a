#pragma once
// An engine module that needs setting up when the run starts (a window, a device, a store, a
// frame-loop system). Each module registers one instance from a static initialiser in its own
// backend file, so the app wires modules without naming them:
//
//   namespace { PhysicsModule g_module; const bool g_registered = ModuleRegistry::Register(&g_module); }
#include <vector>

#include "engine/scene/Application.h"

namespace engine {

class EngineModule {
public:
    virtual ~EngineModule() = default;
    virtual const char* ModuleName() const = 0;
    // Lower installs first (and shuts down last); use the map's module order.
    virtual int InstallOrder() const = 0;
    // False stops the run (the module has written the diagnostic).
    virtual bool Install(const EngineConfig& config) = 0;
    virtual void Shutdown() {}
};

class ModuleRegistry {
public:
    static bool Register(EngineModule* module);
    static bool InstallAll(const EngineConfig& config);
    static void ShutdownAll();
    static const std::vector<EngineModule*>& Modules();
};

}  // namespace engine
