// Loaders for the render assets, registered with Assets at start-up so scene data can name
// meshes, materials and textures by content path. Names starting with "builtin/" are made in
// code; everything else is a content file.
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <stb/stb_image.h>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsMesh.h"
#include "engine/render/ColliderMesh.h"
#include "engine/render/BuiltinTextures.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFormat.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/scene/Content.h"

namespace engine {
namespace {

constexpr std::string_view kBuiltin = "builtin/";

// Searching backwards from position 0 can match only at the start, so this is a prefix test that
// does not scan the rest of the path.
bool isBuiltin(const std::string& path) { return path.rfind(kBuiltin, 0) == 0; }

std::shared_ptr<Texture> makeTexture(const char* name, int size, auto&& texel) {
    auto t = std::make_shared<Texture>();
    t->name = name;
    t->width = t->height = size;
    t->pixels.resize(static_cast<size_t>(size * size * 4));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
            float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
            Color c = texel(u, v, x, y);
            uint8_t* p = &t->pixels[static_cast<size_t>((y * size + x) * 4)];
            p[0] = Color::ToByte(c.r), p[1] = Color::ToByte(c.g), p[2] = Color::ToByte(c.b), p[3] = Color::ToByte(c.a);
        }
    return t;
}

// On failure the result is null and error holds the reason; for an unknown built-in name, m simply
// stays null.
std::shared_ptr<Mesh> loadMesh(const std::string& path, std::string& error) {
    if (isBuiltin(path)) {
        std::string n = path.substr(kBuiltin.size());
        std::shared_ptr<Mesh> m;
        if (n == "cube") m = MeshPrimitives::Cube();
        else if (n == "plane") m = MeshPrimitives::Plane();
        else if (n == "quad") m = MeshPrimitives::Quad();
        else if (n == "sphere") m = MeshPrimitives::Sphere();
        else error = "no built-in mesh '" + n + "' (cube, plane, quad, sphere)";
        return m;
    }
    auto bytes = Content::ReadText(path, &error);
    if (!bytes) return nullptr;
    std::string why;
    bool optimised = false;
    auto mesh = MeshFormat::Load(*bytes, why, &optimised);
    if (!mesh) {
        error = "mesh '" + path + "': " + why;
        return nullptr;
    }
    // A mesh without a name of its own takes its path, so it can still be identified.
    if (mesh->name.empty()) mesh->name = path;
    // Built content was ordered once by the content build; hand-written files are ordered here.
    if (!optimised) mesh->OptimizeIndexOrder();
    return mesh;
}

std::shared_ptr<Texture> loadTexture(const std::string& path, std::string& error) {
    if (isBuiltin(path)) {
        auto t = BuiltinTextures::Get(std::string_view(path).substr(kBuiltin.size()));
        if (!t) error = "no built-in texture '" + path + "' (white, checker, particle, bullethole)";
        return t;
    }
    auto file = Content::Resolve(path, &error);
    if (!file) return nullptr;
    auto bytes = Content::ReadFile(*file, &error);
    if (!bytes) return nullptr;
    int w = 0, h = 0, channels = 0;
    // Flipping puts the bottom row of the image first, the same row order makeTexture uses, where
    // v grows with the row. This is a setting of the library rather than an argument of the call,
    // so it stays on for later decodes.
    stbi_set_flip_vertically_on_load(1);
    // The final 4 asks for RGBA whatever the file holds, which is why the copy below can count on
    // w * h * 4 bytes.
    unsigned char* data = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes->data()),
                                                static_cast<int>(bytes->size()), &w, &h, &channels, 4);
    if (!data) {
        error = "texture '" + path + "': " + (stbi_failure_reason() ? stbi_failure_reason() : "unreadable image");
        return nullptr;
    }
    auto t = std::make_shared<Texture>();
    t->name = path;
    t->width = w;
    t->height = h;
    t->pixels.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    // The decoded buffer belongs to stb_image and must be released by it, after the pixels have
    // been copied out.
    stbi_image_free(data);
    return t;
}

// Every element is checked before out is written, so a false result leaves the colour unchanged.
// [1, 0.5, 0] becomes (1, 0.5, 0, 1); values outside 0..1 are passed on as they are.
bool readColor(const nlohmann::json& j, Color& out) {
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return false;
    for (const auto& v : j)
        if (!v.is_number()) return false;
    out = Color(j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.0f);
    return true;
}

// Keys that the file leaves out keep the defaults of Material. The first bad key abandons the
// whole material, so callers never receive a half-read one.
std::shared_ptr<Material> loadMaterial(const std::string& path, std::string& error) {
    auto m = std::make_shared<Material>();
    m->name = path;
    if (isBuiltin(path)) {
        std::string n = path.substr(kBuiltin.size());
        if (n == "default") return m;
        if (n == "unlit") {
            m->lit = false;
            return m;
        }
        error = "no built-in material '" + n + "' (default, unlit)";
        return nullptr;
    }
    auto text = Content::ReadText(path, &error);
    if (!text) return nullptr;
    nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
    auto fail = [&](const std::string& key, const std::string& what) -> std::shared_ptr<Material> {
        error = "material '" + path + "'" + (key.empty() ? "" : ", key '" + key + "'") + ": " + what;
        return nullptr;
    };
    if (doc.is_discarded() || !doc.is_object()) return fail("", "not a JSON object");
    for (auto& [key, value] : doc.items()) {
        if (key == "format") {
            // A value that is not a string also compares unequal and is refused. The key itself
            // may be absent, as it is checked only when met.
            if (value != "brawler-material") return fail(key, "must be \"brawler-material\"");
        } else if (key == "color") {
            if (!readColor(value, m->color)) return fail(key, "must be [r, g, b] or [r, g, b, a]");
        } else if (key == "texture") {
            if (!value.is_string()) return fail(key, "must be a content path");
            std::string why;
            m->mainTexture.path = value.get<std::string>();
            // The texture is loaded together with the material, so one that cannot be loaded fails
            // the material too, with the texture's reason in the message.
            m->mainTexture.asset = Assets::Load<Texture>(m->mainTexture.path, why);
            if (!m->mainTexture.asset) return fail(key, why);
        } else if (key == "textureScale") {
            if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number())
                return fail(key, "must be [x, y]");
            m->textureScale = {value[0].get<float>(), value[1].get<float>()};
        } else if (key == "lit" || key == "transparent" || key == "additive" || key == "doubleSided") {
            if (!value.is_boolean()) return fail(key, "must be true or false");
            bool b = value.get<bool>();
            if (key == "lit") m->lit = b;
            else if (key == "transparent") m->transparent = b;
            else if (key == "additive") m->additive = b;
            else m->doubleSided = b;
        } else {
            return fail(key, "unknown key (format, color, texture, textureScale, lit, transparent, additive, doubleSided)");
        }
    }
    // This has to wait until all keys are read: a "transparent": false met after "additive" would
    // otherwise undo it. The flag makes RenderQueue sort additive surfaces back to front and leave
    // them out of the shadow casters.
    if (m->additive) m->transparent = true;
    return m;
}

// Mesh colliders name render mesh files; physics gets their triangles (all submeshes).
std::shared_ptr<PhysicsMesh> loadPhysicsMesh(const std::string& path, std::string& error) {
    // Going through Assets rather than calling loadMesh directly keeps one way of loading meshes,
    // and built-in names such as "builtin/cube" work for colliders as well.
    auto mesh = Assets::Load<Mesh>(path, error);
    if (!mesh) return nullptr;
    std::string problem;
    auto pm = ColliderMesh::Copy(*mesh, problem);
    if (!pm) {
        error = "mesh '" + path + "' cannot serve as a collider: " + problem;
        return nullptr;
    }
    pm->name = path;
    return pm;
}

// Initialising this constant is what runs the registrations at start-up; the returned true only
// gives it a value. Loaders that need other assets ask for them when they run, not here.
[[maybe_unused]] const bool g_registered = [] {
    Assets::RegisterLoader<PhysicsMesh>(loadPhysicsMesh);
    Assets::RegisterLoader<Mesh>(loadMesh);
    Assets::RegisterLoader<Texture>(loadTexture);
    Assets::RegisterLoader<Material>(loadMaterial);
    return true;
}();

}  // namespace

// Each texture is made on first request and then held by the static map, so callers share one
// object and a change to it reaches them all. An unknown name gives null and is not stored. The
// transparent comparator allows a lookup by string_view without building a string.
std::shared_ptr<Texture> BuiltinTextures::Get(std::string_view name) {
    static std::map<std::string, std::shared_ptr<Texture>, std::less<>> made;
    if (auto it = made.find(name); it != made.end()) return it->second;
    std::shared_ptr<Texture> t;
    if (name == "white") {
        t = makeTexture("white", 4, [](float, float, int, int) { return Color::white(); });
    } else if (name == "checker") {
        t = makeTexture("checker", 64, [](float, float, int x, int y) {
            // Squares are 8 texels wide, eight to a side. Texel (0, 0) sums to 0 and is grey, (8,
            // 0) sums to 1 and is white; the even count lets the pattern continue across repeats.
            bool dark = ((x / 8) + (y / 8)) % 2 == 0;
            return dark ? Color(0.75f, 0.75f, 0.75f) : Color::white();
        });
        t->linearFilter = false;
    } else if (name == "particle") {
        t = makeTexture("particle", 32, [](float u, float v, int, int) {
            // The distance is scaled to 0 at the centre and 1 at the middle of each edge, so the
            // corners, at about 1.41, clamp to clear. Squaring softens the falloff: halfway out a
            // is 0.5 and the alpha 0.25.
            float d = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)) * 2.0f;
            float a = Mathf::Clamp01(1.0f - d);
            return Color(1, 1, 1, a * a);
        });
        // Without repeat, filtering at the border cannot mix in texels from the opposite edge.
        t->repeat = false;
    } else if (name == "bullethole") {
        t = makeTexture("bullethole", 32, [](float u, float v, int, int) {
            float d = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)) * 2.0f;
            float core = d < 0.35f ? 1.0f : 0.0f;
            // Outside the solid core the rim starts at alpha 0.6 and reaches 0 at d = 0.35 + 0.55
            // = 0.9, before the edge of the image. At d = 0.625 it is half faded, giving 0.3.
            float rim = Mathf::Clamp01(1.0f - (d - 0.35f) / 0.55f) * 0.6f;
            float a = Mathf::Max(core, d < 0.35f ? 1.0f : rim);
            float shade = core > 0 ? 0.05f : 0.18f;
            return Color(shade, shade, shade, a);
        });
        t->repeat = false;
    }
    if (t) made.emplace(std::string(name), t);
    return t;
}

}  // namespace engine
