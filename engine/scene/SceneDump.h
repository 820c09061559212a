#pragma once
// Every object of a scene with its transform and the reflected fields of its components, as
// JSON (the --dump file and the overlay read the same), and a hash over the same data so two
// runs can be compared.
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace engine {

class Scene;
class Component;

class SceneDump {
public:
    static nlohmann::json ToJson(const Scene& scene);
    static nlohmann::json ComponentFields(const Component& c);
    // FNV-1a 64 over the dump, as 16 hex digits.
    static std::string StateHash(const Scene& scene);
    static uint64_t Hash(std::string_view bytes);
};

}  // namespace engine
