// Writes content/city/layout.json, the first level's city as data.
#include <chrono>
#include <cstdio>

#include "tools/city/CityGenerator.h"
#include "tools/common/ContentOutput.h"

// Exit codes: 2 when FromArgs yields no output, 1 when the write fails, 0 on success. The city
// uses the default seed, and the printed time covers generating, serialising and writing it.
int main(int argc, char** argv) {
    auto out = tools::ContentOutput::FromArgs(argc, argv, "brawler_city_gen");
    if (!out) return 2;
    auto t0 = std::chrono::steady_clock::now();
    tools::CityLayout city = tools::CityGenerator::Generate();
    bool ok = out->Write("city/layout.json", city.ToJson());
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::printf("brawler_city_gen: %zu boxes, %zu spots, %zu routes, %.2f MB, %.0f ms\n", city.boxes.size(),
                city.spots.size(), city.routes.size(), static_cast<double>(out->BytesWritten()) / 1e6, ms);
    return ok ? 0 : 1;
}
