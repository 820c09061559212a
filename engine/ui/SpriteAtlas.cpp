/*
 * Loads sprites, either whole textures or named rectangles of a JSON atlas, and registers the
 * loaders that let the asset system find them by path. A sprite path with a '#' goes through the
 * atlas loader, which reads the text, validates it strictly and builds all its sprites at once.
 * Each failure returns null with a message in error, and one bad sprite rejects the whole atlas.
 */
#include "engine/ui/SpriteAtlas.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/render/Texture.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Content.h"

namespace engine {

// Divides pixels by the texture size: in a 512x256 texture, the rect (128, 64, 64, 32) becomes
// (0.25, 0.25, 0.125, 0.125). Without a texture of positive size it returns the full range, which
// also avoids dividing by zero.
Rect Sprite::uvRect() const {
    if (!texture || texture->width <= 0 || texture->height <= 0) return Rect(0, 0, 1, 1);
    const float w = static_cast<float>(texture->width), h = static_cast<float>(texture->height);
    return Rect(rect.x / w, rect.y / h, rect.width / w, rect.height / h);
}

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<Texture> texture, std::string name) {
    auto s = std::make_shared<Sprite>();
    // The name and size are read from the texture before the pointer is moved into the sprite
    // below.
    s->name = name.empty() && texture ? texture->name : std::move(name);
    if (texture) s->rect = Rect(0, 0, static_cast<float>(texture->width), static_cast<float>(texture->height));
    s->texture = std::move(texture);
    return s;
}

// Linear search, first match wins; null when no sprite has the name.
std::shared_ptr<Sprite> SpriteAtlas::Find(std::string_view spriteName) const {
    for (auto& s : sprites)
        if (s->name == spriteName) return s;
    return nullptr;
}

namespace {

// Requires exactly n finite numbers. On failure out may be partly filled, so callers must not use
// it.
bool readFloats(const nlohmann::json& j, int n, float* out) {
    if (!j.is_array() || static_cast<int>(j.size()) != n) return false;
    for (int i = 0; i < n; ++i) {
        if (!j[static_cast<size_t>(i)].is_number()) return false;
        out[i] = j[static_cast<size_t>(i)].get<float>();
        // A JSON number too large for a float can become infinite, and would then spoil the range
        // checks and texture coordinates.
        if (!std::isfinite(out[i])) return false;
    }
    return true;
}

std::shared_ptr<Sprite> loadSprite(const std::string& path, std::string& error) {
    // The first '#' splits atlas path from sprite name, so "a.json#B" loads "a.json" and looks up
    // "B". Without one, the path is a texture and also becomes the sprite's name.
    const auto hash = path.find('#');
    if (hash == std::string::npos) {
        auto texture = Assets::Load<Texture>(path, error);
        if (!texture) return nullptr;
        return Sprite::FromTexture(texture, path);
    }
    const std::string atlasPath = path.substr(0, hash), spriteName = path.substr(hash + 1);
    auto atlas = Assets::Load<SpriteAtlas>(atlasPath, error);
    if (!atlas) return nullptr;
    auto s = atlas->Find(spriteName);
    if (!s) error = "sprite atlas '" + atlasPath + "' has no sprite '" + spriteName + "'";
    return s;
}

std::shared_ptr<SpriteAtlas> loadAtlas(const std::string& path, std::string& error) {
    auto text = Content::ReadText(path, &error);
    if (!text) return nullptr;
    return SpriteAtlas::Parse(*text, path, error);
}

// Exists for its initializer: the lambda registers both loaders during static initialization, with
// no explicit call.
[[maybe_unused]] const bool g_registered = [] {
    Assets::RegisterLoader<Sprite>(loadSprite);
    Assets::RegisterLoader<SpriteAtlas>(loadAtlas);
    return true;
}();

}  // namespace

std::shared_ptr<SpriteAtlas> SpriteAtlas::Parse(std::string_view jsonText, const std::string& path, std::string& error) {
    // The false argument turns off exceptions; malformed text yields a discarded value, which is
    // checked below.
    nlohmann::json j = nlohmann::json::parse(jsonText, nullptr, false);
    auto fail = [&](const std::string& why) -> std::shared_ptr<SpriteAtlas> {
        error = "sprite atlas '" + path + "': " + why;
        return nullptr;
    };
    if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
    if (!j.contains("texture") || !j["texture"].is_string()) return fail("\"texture\" must be a content path");
    if (!j.contains("sprites") || !j["sprites"].is_object()) return fail("\"sprites\" must be an object of named sprites");
    // Refusing unknown keys makes a misspelled one an error instead of silently ignoring it.
    for (auto& [key, value] : j.items())
        if (key != "texture" && key != "sprites") return fail("unknown key '" + key + "'");

    auto atlas = std::make_shared<SpriteAtlas>();
    atlas->path = path;
    std::string why;
    atlas->texture = Assets::Load<Texture>(j["texture"].get<std::string>(), why);
    if (!atlas->texture) return fail("texture: " + why);
    const float tw = static_cast<float>(atlas->texture->width), th = static_cast<float>(atlas->texture->height);

    for (auto& [name, e] : j["sprites"].items()) {
        const std::string where = "sprite '" + name + "': ";
        if (!e.is_object()) return fail(where + "must be an object");
        for (auto& [key, value] : e.items())
            if (key != "rect" && key != "border" && key != "pivot") return fail(where + "unknown key '" + key + "'");
        auto s = std::make_shared<Sprite>();
        s->name = name;
        // Each sprite shares ownership of the texture, so it stays usable after the atlas is
        // released.
        s->texture = atlas->texture;
        float r[4];
        if (!e.contains("rect") || !readFloats(e["rect"], 4, r)) return fail(where + "\"rect\" must be [x, y, width, height]");
        // Touching the texture's edge is allowed: at width 512, x = 448 with width 64 passes and x
        // = 449 fails. Zero-sized rects are refused.
        if (r[0] < 0 || r[1] < 0 || r[2] <= 0 || r[3] <= 0 || r[0] + r[2] > tw || r[1] + r[3] > th)
            return fail(where + "\"rect\" lies outside the " + std::to_string(atlas->texture->width) + "x" +
                        std::to_string(atlas->texture->height) + " texture");
        s->rect = Rect(r[0], r[1], r[2], r[3]);
        if (e.contains("border")) {
            float b[4];
            if (!readFloats(e["border"], 4, b)) return fail(where + "\"border\" must be [left, bottom, right, top]");
            // Opposite borders may meet but not overlap: 16 and 16 fit a rect 32 wide, leaving no
            // middle to stretch.
            if (b[0] < 0 || b[1] < 0 || b[2] < 0 || b[3] < 0 || b[0] + b[2] > r[2] || b[1] + b[3] > r[3])
                return fail(where + "\"border\" must be non-negative and fit inside the rect");
            s->border = Vector4(b[0], b[1], b[2], b[3]);
        }
        if (e.contains("pivot")) {
            float p[2];
            if (!readFloats(e["pivot"], 2, p)) return fail(where + "\"pivot\" must be [x, y]");
            s->pivot = Vector2(p[0], p[1]);
        }
        atlas->sprites.push_back(std::move(s));
    }
    return atlas;
}

}  // namespace engine
