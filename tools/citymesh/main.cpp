// Writes the city level's meshes, materials, textures, prop templates and level prefab from the
// city layout (made in memory from the same seed as content/city/layout.json) and the fracture
// baker's fragments. "--fracture DIR" names where those are (default: the output folder).
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

#include "tools/city/CityGenerator.h"
#include "tools/citymesh/CityLevel.h"
#include "tools/common/ContentOutput.h"

int main(int argc, char** argv) {
    auto out = tools::ContentOutput::FromArgs(argc, argv, "brawler_citymesh_gen");
    if (!out) return 2;
    std::string fracture = out->Root;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string_view(argv[i]) == "--fracture") fracture = argv[i + 1];
    auto t0 = std::chrono::steady_clock::now();
    tools::CityLayout city = tools::CityGenerator::Generate();
    tools::CityLevel::Output level = tools::CityLevel::Build(city, fracture);
    for (const std::string& p : level.problems) std::fprintf(stderr, "brawler_citymesh_gen: %s\n", p.c_str());
    bool ok = level.problems.empty();
    for (const auto& [path, bytes] : level.files) ok &= out->Write(path, bytes);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::printf("brawler_citymesh_gen: %d files, %.2f MB, %d chunks, %d static draw slots, %zu static triangles, %d colliders, %.0f ms\n",
                out->FilesWritten(), static_cast<double>(out->BytesWritten()) / 1e6, level.chunks, level.drawSlots,
                level.staticTriangles, level.colliders, ms);
    return ok ? 0 : 1;
}
