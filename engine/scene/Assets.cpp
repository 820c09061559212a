#include "engine/scene/Assets.h"

namespace engine {
namespace {
// Never destroyed at exit: cached templates hold objects whose destructors reach other
// modules' process-lifetime state, which may already be gone by then. ClearCache frees them
// while everything is still alive.
std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>>& cache() {
    static auto* c = new std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>>;
    return *c;
}
}  // namespace

std::map<std::type_index, Assets::ErasedLoader>& Assets::loaders() {
    static std::map<std::type_index, ErasedLoader> l;
    return l;
}

std::shared_ptr<void> Assets::LoadErased(std::type_index type, const std::string& path, std::string& error) {
    auto key = std::make_pair(type, path);
    if (auto it = cache().find(key); it != cache().end()) return it->second;
    auto lit = loaders().find(type);
    if (lit == loaders().end()) {
        error = "no loader for assets of this type ('" + path + "')";
        return nullptr;
    }
    auto asset = lit->second(path, error);
    if (asset) cache()[key] = asset;
    return asset;
}

void Assets::ClearCache() { cache().clear(); }

}  // namespace engine
