#pragma once
// The user interface's GL batch renderer: one vertex and index upload per frame, one draw per
// batch, straight alpha blending, textures uploaded on first use and again when edited. Screen
// canvases draw over everything; world canvases draw in each camera's pass against its depth.
#include <cstdint>
#include <unordered_map>

#include "engine/ui/UIRenderBackend.h"

namespace engine {

class Texture;

class GLUIRenderer final : public UIRenderBackend {
public:
    GLUIRenderer();
    ~GLUIRenderer() override;
    bool ok() const { return program_ != 0; }
    void Draw(const UIDrawList& list, int outputWidth, int outputHeight) override;
    void DrawInScene(const UIDrawList& list, int width, int height) override;

private:
    void DrawBatches(const UIDrawList& list, int width, int height, bool depthTested);
    unsigned textureFor(const Texture& t);
    struct Cached {
        unsigned id = 0;
        uint64_t version = 0;
        uint64_t lastFrame = 0;
    };
    std::unordered_map<uint64_t, Cached> textures_;
    unsigned program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0;
    int uViewProjection_ = -1, uTexture_ = -1;
    uint64_t frame_ = 0;
};

}  // namespace engine
