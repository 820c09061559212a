/*
 * Draws UI draw lists with OpenGL through one shader program and one set of buffers, built in the
 * constructor. Draw and DrawInScene both go through DrawBatches, which saves GL state, uploads the
 * whole list and issues a draw call per usable batch. Textures pass through a cache that uploads
 * them when first seen or when their version changes, and Draw drops the ones long unused.
 * Construction, drawing and destruction all need the GL context to be current.
 */
#include "engine/ui/backend/GLUIRenderer.h"

#include <epoxy/gl.h>

#include <cstddef>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "engine/ui/UIDrawList.h"

namespace engine {
namespace {

// Has no version line of its own: the constructor prepends one for desktop GL or GLES. The
// locations 0, 1 and 2 must match the attribute pointers set there.
const char* kVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Font atlas texels are white with coverage in alpha, so the product is the vertex colour faded by
// coverage; the atlas's opaque block gives plain colour.
const char* kFragment = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 oColor;
void main() { oColor = texture(uTexture, vUV) * vColor; }
)";

// Returns 0 on failure after logging the driver's message, and the shader is already deleted then.
// On success the caller owns the shader.
unsigned compile(GLenum kind, const std::string& source) {
    GLuint s = glCreateShader(kind);
    const char* src = source.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[1024] = {};
        glGetShaderInfoLog(s, sizeof info, nullptr, info);
        Diag::Error(std::string("ui: shader did not compile: ") + info);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// What the scene renderer may rely on is put back after the pass.
struct SavedState {
    GLint program = 0, vao = 0, arrayBuffer = 0, texture = 0, activeTexture = 0;
    GLint blendSrcRgb = 0, blendDstRgb = 0, blendSrcA = 0, blendDstA = 0;
    GLboolean blend = 0, depth = 0, cull = 0, scissor = 0, depthMask = 1;
    GLint viewport[4] = {};
    SavedState() {
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
        // The active unit is read before switching to unit 0, because the 2D binding read next
        // belongs to whichever unit is active. DrawBatches binds its textures on unit 0.
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        glGetIntegerv(GL_BLEND_SRC_RGB, &blendSrcRgb);
        glGetIntegerv(GL_BLEND_DST_RGB, &blendDstRgb);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &blendSrcA);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &blendDstA);
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
        blend = glIsEnabled(GL_BLEND), depth = glIsEnabled(GL_DEPTH_TEST);
        cull = glIsEnabled(GL_CULL_FACE), scissor = glIsEnabled(GL_SCISSOR_TEST);
    }
    ~SavedState() {
        glUseProgram(static_cast<GLuint>(program));
        glBindVertexArray(static_cast<GLuint>(vao));
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer));
        // Needs unit 0 still active, so the texture goes back before the active unit does.
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
        glActiveTexture(static_cast<GLenum>(activeTexture));
        glBlendFuncSeparate(static_cast<GLenum>(blendSrcRgb), static_cast<GLenum>(blendDstRgb),
                            static_cast<GLenum>(blendSrcA), static_cast<GLenum>(blendDstA));
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        glDepthMask(depthMask);
        auto set = [](GLenum cap, GLboolean on) { on ? glEnable(cap) : glDisable(cap); };
        set(GL_BLEND, blend), set(GL_DEPTH_TEST, depth), set(GL_CULL_FACE, cull), set(GL_SCISSOR_TEST, scissor);
    }
};

}  // namespace

GLUIRenderer::GLUIRenderer() {
    const bool gles = !epoxy_is_desktop_gl();
    // GLSL ES has no default float precision in fragment shaders, so the GLES prelude must supply
    // one.
    const std::string prelude = gles ? "#version 300 es\nprecision mediump float;\n" : "#version 330 core\n";
    GLuint vs = compile(GL_VERTEX_SHADER, prelude + kVertex);
    GLuint fs = compile(GL_FRAGMENT_SHADER, prelude + kFragment);
    if (vs && fs) {
        GLuint p = glCreateProgram();
        glAttachShader(p, vs);
        glAttachShader(p, fs);
        glLinkProgram(p);
        GLint linked = 0;
        glGetProgramiv(p, GL_LINK_STATUS, &linked);
        if (linked) program_ = p;
        else {
            Diag::Error("ui: shader program did not link; the interface is not drawn");
            glDeleteProgram(p);
        }
    }
    // The linked program keeps what it needs, and a shader still attached is only marked for
    // deletion until the program goes.
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    // With program_ at 0, ok() reports false, DrawBatches returns at once and no buffers are
    // created.
    if (!program_) return;
    uViewProjection_ = glGetUniformLocation(program_, "uViewProjection");
    uTexture_ = glGetUniformLocation(program_, "uTexture");

    GLint savedVao = 0, savedBuffer = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &savedVao);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &savedBuffer);
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The vertex array records the element buffer along with the attribute layout, so this bind
    // must follow glBindVertexArray. DrawBatches then only has to bind vao_ to get ibo_ back.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    const auto stride = static_cast<GLsizei>(sizeof(UIVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UIVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UIVertex, uv)));
    glEnableVertexAttribArray(2);
    // Colour bytes are normalised, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(UIVertex, color)));
    // Unbinding vao_ first keeps later element buffer binds by other code out of it.
    glBindVertexArray(static_cast<GLuint>(savedVao));
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(savedBuffer));
}

// Deletes GL objects, so the context must still exist. When the device has gone, UIBackendAttach
// releases its pointer instead of running this.
GLUIRenderer::~GLUIRenderer() {
    for (auto& [id, c] : textures_) glDeleteTextures(1, &c.id);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (program_) glDeleteProgram(program_);
}

unsigned GLUIRenderer::textureFor(const Texture& t) {
    // A texture not seen before gets a fresh entry with id 0, which forces the upload below.
    Cached& c = textures_[t.id()];
    c.lastFrame = frame_;
    if (c.id && c.version == t.version()) return c.id;
    if (!c.id) glGenTextures(1, &c.id);
    glBindTexture(GL_TEXTURE_2D, c.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The whole image is specified again on each version change, so a font atlas that grew from
    // 512 to 1024 needs no special case.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t.pixels.data());
    const GLint filter = t.linearFilter ? GL_LINEAR : GL_NEAREST;
    const GLint wrap = t.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    // No mipmaps are uploaded, and GL's default minifying filter expects them, so a plain filter
    // has to be set.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    c.version = t.version();
    return c.id;
}

void GLUIRenderer::Draw(const UIDrawList& list, int outputWidth, int outputHeight) {
    // Cache age is counted in Draw calls: a texture last used at frame 100 is deleted in frame
    // 701.
    ++frame_;
    DrawBatches(list, outputWidth, outputHeight, false);
    // Textures nobody drew for ten seconds go.
    for (auto it = textures_.begin(); it != textures_.end();)
        if (frame_ - it->second.lastFrame > 600) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
}

// Leaves frame_ alone and evicts nothing, so several camera passes in one frame do not age the
// cache faster.
void GLUIRenderer::DrawInScene(const UIDrawList& list, int width, int height) { DrawBatches(list, width, height, true); }

void GLUIRenderer::DrawBatches(const UIDrawList& list, int width, int height, bool depthTested) {
    // Leaves before SavedState is built, so an empty list costs no GL queries.
    if (!program_ || list.indices.empty()) return;
    SavedState saved;
    glViewport(0, 0, width, height);
    // Alpha gets a source factor of one: 0.5 over an opaque target gives 0.5 + 0.5 = 1, where the
    // colour factors would give 0.25 + 0.5 = 0.75.
    glEnable(GL_BLEND);
    // Straight alpha in, and the destination's alpha kept meaningful for screenshots.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // World canvases hide behind what is nearer; they do not write depth, so later canvases and
    // overlapping bars blend in drawing order as on a screen canvas.
    if (depthTested) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_FALSE);
    glUseProgram(program_);
    glUniform1i(uTexture_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices.size() * sizeof(UIVertex)), list.vertices.data(),
                 GL_STREAM_DRAW);
    // Lands in ibo_ because vao_ is bound.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.indices.size() * sizeof(uint32_t)),
                 list.indices.data(), GL_STREAM_DRAW);
    for (const UIBatch& b : list.batches) {
        if (b.indexCount == 0 || !b.texture || !b.texture->valid()) continue;
        glBindTexture(GL_TEXTURE_2D, textureFor(*b.texture));
        // Set per batch, since batches in one list may carry different matrices.
        glUniformMatrix4fv(uViewProjection_, 1, GL_FALSE, b.viewProjection.data());
        // The last argument is a byte offset into ibo_: firstIndex 6 becomes 24. Indices count
        // from the start of the list's shared vertex array.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(b.firstIndex) * sizeof(uint32_t)));
    }
}

}  // namespace engine
