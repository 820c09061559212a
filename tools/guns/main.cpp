// Gun generator: the five guns (meshes, hand and pickup prefabs, values files) and the player's
// weapon pivot, written under <out>/weapons.
//   gen_guns --out <content dir>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/characters/HumanoidRig.h"
#include "tools/guns/GunCatalog.h"
#include "tools/guns/GunPrefab.h"
#include "tools/meshkit/ContentWriter.h"

// Returns 2 when no output folder is given, 1 when something could not be written and 0 otherwise.
int main(int argc, char** argv) {
    std::string out;
    // Stopping one short of the end guarantees that argv[i + 1] exists. A trailing --out with no
    // value is therefore passed over and ends in the usage message; if --out is repeated, the last
    // value wins.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--out") == 0) out = argv[i + 1];
    if (out.empty()) {
        std::fprintf(stderr, "usage: gen_guns --out <content dir>\n");
        return 2;
    }
    auto start = std::chrono::steady_clock::now();
    meshkit::ContentWriter w(out);
    w.WriteMaterial(guns::GunPrefab::kMaterial, engine::Color::white());

    const auto designs = guns::GunCatalog::Designs();
    size_t triangles = 0;
    // A failed write doesn't stop the loop. The writer remembers it, and the exit code reports it
    // at the end.
    for (const auto& d : designs) {
        guns::GunModel m = guns::GunCatalog::Build(d);
        w.WriteMesh(guns::GunPrefab::BodyMesh(d), d.id, m.body);
        w.WriteMesh(guns::GunPrefab::SliderMesh(d), d.id + "_slider", m.slider);
        w.WriteJson(guns::GunPrefab::HandPrefab(d), guns::GunPrefab::Hand(d, m));
        w.WriteJson(guns::GunPrefab::PickupPrefab(d), guns::GunPrefab::Pickup(d, m));
        w.WriteJson(guns::GunPrefab::Values(d), guns::GunPrefab::ValuesFile(d, m));
        size_t t = m.body.triangleCount() + m.slider.triangleCount();
        triangles += t;
        std::printf("%s: %zu triangles\n", d.id.c_str(), t);
    }
    // The brawlers hold the guns: their right fist hangs from the wrist along the bind-pose hand.
    const auto rig = characters::HumanoidRig::Brawler();
    const engine::Vector3 hand = rig.At("RightHand");
    const engine::Vector3 tail = rig.skeleton.bones[rig.Bone("RightHand")].tail;
    // The rotation that takes the direction from wrist to hand tail onto straight down. Both pivot
    // files must get this same value, since one holds it and the other its inverse.
    const engine::Quaternion handRotation = engine::Quaternion::FromToRotation((tail - hand).normalized(), engine::Vector3::down());
    w.WriteJson("weapons/weapon_pivot.prefab.json", guns::GunPrefab::Pivot(designs, handRotation));
    w.WriteJson("weapons/weapon_pivot.json", guns::GunPrefab::PivotValues(designs, handRotation));
    // Has to come after the other writes, because it lists what has been written so far. The
    // manifest doesn't list itself, but the file count printed below includes it.
    w.WriteManifest("weapons/manifest.json");
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("gen_guns: %zu files, %zu triangles, %.2f s\n", w.written().size(), triangles, seconds);
    return w.ok() ? 0 : 1;
}
