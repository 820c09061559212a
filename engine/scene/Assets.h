#pragma once
// Assets by content path. Each asset type registers one loader; loaded assets are shared and
// cached by path. AssetRef<T> is the field type scene data uses for them.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>

namespace engine {

class Assets {
public:
    template <class T>
    using Loader = std::function<std::shared_ptr<T>(const std::string& contentPath, std::string& error)>;

    template <class T>
    static void RegisterLoader(Loader<T> loader) {
        loaders()[std::type_index(typeid(T))] = [loader](const std::string& path, std::string& error) {
            return std::static_pointer_cast<void>(loader(path, error));
        };
    }

    // Null with the reason in error when the asset cannot be loaded.
    template <class T>
    static std::shared_ptr<T> Load(const std::string& contentPath, std::string& error) {
        return std::static_pointer_cast<T>(LoadErased(std::type_index(typeid(T)), contentPath, error));
    }

    static void ClearCache();

private:
    using ErasedLoader = std::function<std::shared_ptr<void>(const std::string&, std::string&)>;
    static std::map<std::type_index, ErasedLoader>& loaders();
    static std::shared_ptr<void> LoadErased(std::type_index type, const std::string& path, std::string& error);
};

template <class T>
struct AssetRef {
    std::string path;             // content path, "" = none
    std::shared_ptr<T> asset;     // loaded when scene data sets the path

    T* get() const { return asset.get(); }
    T* operator->() const { return asset.get(); }
    explicit operator bool() const { return asset != nullptr; }
};

}  // namespace engine
