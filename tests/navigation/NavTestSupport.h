#pragma once
// Level layouts the navigation tests bake, and a per-test cache folder.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/navigation/Navigation.h"

namespace navtest {

// A square city: ground slab with its top at y = 0, blocks x blocks of closed buildings with
// streets between them. Buildings are obstacles (their roofs are not walked).
struct BlockCity {
    int blocks = 4;
    float building = 14.0f;  // m, side of one building
    float street = 10.0f;    // m, width of a street
    float half() const { return (blocks * (building + street) + street) * 0.5f; }
    // Centre of building (i, j).
    engine::Vector3 BuildingCentre(int i, int j) const {
        const float pitch = building + street;
        return {-half() + street + building * 0.5f + pitch * i, 0, -half() + street + building * 0.5f + pitch * j};
    }
    // A point in the middle of the street running along z left of building column i.
    engine::Vector3 StreetPoint(int i, float z) const {
        const float pitch = building + street;
        return {-half() + street * 0.5f + pitch * i, 0, z};
    }
    void AddTo(engine::NavMeshBuilder& b) const {
        const float size = half() * 2;
        b.AddBox({0, -0.5f, 0}, engine::Quaternion::identity(), {size, 1, size});
        for (int i = 0; i < blocks; ++i)
            for (int j = 0; j < blocks; ++j) {
                const float h = 6.0f + static_cast<float>((i * 7 + j * 3) % 5) * 3.0f;
                engine::Vector3 c = BuildingCentre(i, j);
                b.AddBox({c.x, h * 0.5f, c.z}, engine::Quaternion::identity(), {building, h, building}, 1, false);
            }
    }
};

// A fresh folder under the test's temporary root.
inline std::string FreshCacheDir(const std::string& name) {
    const char* root = std::getenv("BRAWLER_TEST_TMP");
    std::filesystem::path p = std::filesystem::path(root ? root : std::filesystem::temp_directory_path().string()) /
                              ("navcache-" + name);
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p.string();
}

}  // namespace navtest
