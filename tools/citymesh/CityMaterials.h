#pragma once
// The level's materials. The merged city meshes carry their colour per vertex, so a material here
// is mostly a detail texture and its tile size; submesh slots of every chunk mesh are these.
#include <string>

#include "engine/core/Color.h"

namespace tools {

class CityMaterials {
public:
    enum Slot {
        Asphalt, Paint, Paving, Grass, Plaster, Brick, Glass, Metal, Water,  // merged city geometry
        Props,                                                             // furniture and cars
        CrateWood, Barrel, GlassPane, Concrete,                            // the breakable props
        Count
    };
    struct Entry {
        const char* name;      // file stem
        const char* texture;   // city/textures/<texture>.png, or null for none
        float tile;            // m covered by one repeat of the texture
        engine::Color color;   // multiplies texture and vertex colour
        bool transparent;
        bool lit;
    };

    static const Entry& Get(int slot);
    static std::string Path(int slot);  // "city/materials/<name>.material.json"
    static std::string Json(int slot);  // the "brawler-material" file
    // The slot that draws a layout box of this material and kind.
    static int ForLayout(const std::string& material, const std::string& kind);
    // The slot of a fracture prop's material name ("crate_wood", "glass", ...).
    static int ForFractureMaterial(const std::string& material);
};

}  // namespace tools
