// Effect generator: particle effects, the bullet hole, casings, bullets and the dropped enemy
// weapon, written under <out>/effects.
//   gen_effects --out <content dir>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/effects/EffectLibrary.h"
#include "tools/meshkit/ContentWriter.h"

int main(int argc, char** argv) {
    std::string out;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--out") == 0) out = argv[i + 1];
    if (out.empty()) {
        std::fprintf(stderr, "usage: gen_effects --out <content dir>\n");
        return 2;
    }
    auto start = std::chrono::steady_clock::now();
    meshkit::ContentWriter w(out);
    effects::EffectLibrary lib;
    size_t triangles = lib.WriteAll(w);
    w.WriteManifest("effects/manifest.json");
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("gen_effects: %zu prefabs, %zu files, %zu triangles, %.2f s\n", lib.prefabs().size(), w.written().size(),
                triangles, seconds);
    return w.ok() ? 0 : 1;
}
