// OpenGL backend. Sections:
//   1. programs (one source, a version prelude per API)
//   2. GPU copies of meshes and textures, kept by resource id and swept when unused
//   3. render targets: scene framebuffer, output image, shadow map
//   4. the camera passes: shadow, sky, opaque, decals, transparent, particles
#include "engine/render/backend/GLDevice.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/render/BuiltinTextures.h"
#include "engine/render/Camera.h"
#include "engine/render/Display.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/backend/GLShaders.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"

namespace engine {
namespace {

// Attribute locations, fixed so that one vertex array works with both the surface and the depth
// program. The order has to match the names array in Build, and kModel0 to kModel3 must stay
// consecutive because BindInstances and Upload step through them by number.
enum Attr : GLuint { kPos = 0, kNormal, kUv, kColor, kModel0, kModel1, kModel2, kModel3, kTint, kBoneIndex, kBoneWeight, kBones };

// The bone palette texture is this many texels wide (four per matrix), whatever the bone count:
// rows grow instead, and OpenGL ES 3.0 guarantees 2048 of them.
constexpr int kPaletteWidth = 1024;
// A matrix takes four texels, so a row holds 1024 / 4 = 256 of them and 2048 rows hold 524288.
constexpr size_t kPaletteMaxBones = static_cast<size_t>(kPaletteWidth / 4) * 2048;

// One interleaved vertex of 36 bytes. Upload describes it to GL by offsetof, so a change of fields
// here needs matching attribute pointers there.
struct MeshVertex {
    float pos[3];
    float normal[3];
    float uv[2];
    uint8_t color[4];
};
// Bone indices are floats because they are handed to GL as float attributes. They count within one
// renderer's bones; the instance's bones.x says where those start in the palette.
struct SkinVertex {
    float index[4];
    float weight[4];
};
// Corner of a particle quad, already placed in the world by DrawParticles and therefore drawn with
// an identity model matrix.
struct ParticleVertex {
    float pos[3];
    float uv[2];
    uint8_t color[4];
};

// The GL objects made for one mesh id. A differing version makes Upload refill the same buffers,
// and lastUsed is the frame from which Sweep measures idleness.
struct GpuMesh {
    uint64_t version = 0;
    // vao stays 0 until the first valid upload, and skinVbo until the mesh is first uploaded with
    // bone weights.
    GLuint vao = 0, vbo = 0, skinVbo = 0, ibo = 0;
    std::vector<std::pair<size_t, GLsizei>> submeshes;  // byte offset, index count; level-major
    size_t perLod = 0;                                  // submeshes of one level
    uint64_t lastUsed = 0;
};
// The GL texture of one Texture id, refreshed and swept by the same rules as GpuMesh.
struct GpuTexture {
    uint64_t version = 0;
    GLuint tex = 0;
    uint64_t lastUsed = 0;
};

struct Program {
    GLuint id = 0;
    std::unordered_map<std::string, GLint> locations;
    // Looks a name up in GL once and then answers from the map. Names the program lacks are cached
    // too: GL gives -1 for them and glUniform calls ignore that location.
    GLint Loc(const char* name) {
        auto it = locations.find(name);
        if (it != locations.end()) return it->second;
        GLint l = glGetUniformLocation(id, name);
        locations.emplace(name, l);
        return l;
    }
};

// Draws prepared render queues with OpenGL. BeginFrame must come first in a frame, as it creates
// the targets and clears the scene; DrawCamera then draws into the scene framebuffer once per
// camera, and EndFrame scales the result into the output image that ReadOutput and PresentToWindow
// take from. The GL calls, those in the destructor included, need the context that was current in
// Init.
class GLDevice final : public RenderDevice {
public:
    ~GLDevice() override;
    bool Init(std::string& error);
    const char* name() const override { return gles_ ? "OpenGL ES 3.0" : "OpenGL 3.3 core"; }
    void BeginFrame() override;
    void DrawCamera(const Camera& camera, const RenderQueue& queue, RenderStats& stats) override;
    void EndFrame() override;
    void BindSceneTarget(int& width, int& height) override;
    bool ReadOutput(std::vector<uint8_t>& rgba, int& width, int& height) override;
    void PresentToWindow(int width, int height) override;

private:
    // 1. programs
    bool Build(Program& p, const char* vs, const char* fs, std::string& error);
    GLuint Compile(GLenum type, const char* body, std::string& error);
    // 2. resources
    GpuMesh* Upload(const Mesh& mesh);
    GLuint TextureFor(const Texture* tex);
    void Sweep();
    // 3. targets
    void EnsureTargets();
    void EnsureShadowMap(int resolution);
    // 4. passes
    void SetFrameUniforms(const Camera& camera, const RenderQueue& queue, bool shadowsOn);
    void DrawBatches(const std::vector<DrawBatch>& batches, const RenderQueue& queue, bool depthOnly);
    void BindInstances(uint32_t first);
    void BindMaterial(const Material* m, const Texture* overrideTex, bool receiveShadows);
    void UploadPalette(const RenderQueue& queue);
    void DrawSky(const Camera& camera, const RenderQueue& queue);
    void DrawParticles(const Camera& camera, const RenderQueue& queue, RenderStats& stats);
    void SetConstantInstance();

    // Picks the shader prelude and the least accepted version, so Init sets it before building the
    // first program.
    bool gles_ = false;
    Program surface_, depth_, sky_;
    std::unordered_map<uint64_t, GpuMesh> meshes_;
    std::unordered_map<uint64_t, GpuTexture> textures_;
    GLuint instanceVbo_ = 0;
    // Counted in instances, not bytes; DrawCamera grows it and never shrinks it.
    size_t instanceCapacity_ = 0;
    GLuint boneTex_ = 0;
    // Rows allocated in boneTex_, which may be more than the current palette fills.
    int boneRows_ = 0;
    // Has no attributes. The core profile does not draw without a bound vertex array, and the sky
    // needs no buffers.
    GLuint emptyVao_ = 0;
    GLuint particleVao_ = 0, particleVbo_ = 0, particleIbo_ = 0;
    // Counted in quads, and for the index buffer only; the vertices are sent anew for each system.
    size_t particleCapacity_ = 0;
    std::vector<ParticleVertex> particleVerts_;

    GLuint sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0;
    int sceneW_ = 0, sceneH_ = 0;
    GLuint outFbo_ = 0, outColor_ = 0;
    int outW_ = 0, outH_ = 0;
    GLuint shadowFbo_ = 0, shadowTex_ = 0;
    int shadowRes_ = 0;
    uint64_t frame_ = 0;
    // Set by the first camera drawn and kept from then on; ReadOutput refuses until then.
    bool rendered_ = false;
    // Written by SetFrameUniforms and read by BindMaterial, so the former has to run before a
    // camera's surfaces are drawn.
    bool shadowsThisCamera_ = false;
};

// ---- 1. programs -------------------------------------------------------------------------

GLuint GLDevice::Compile(GLenum type, const char* body, std::string& error) {
    // GLSL wants the version line first, so it goes in as a separate string ahead of the shared
    // body. The ES prelude also sets precisions, because ES fragment shaders have no default one
    // for floats.
    std::string prelude = gles_ ? "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;\n"
                                : "#version 330 core\n";
    const char* parts[2] = {prelude.c_str(), body};
    GLuint s = glCreateShader(type);
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {0};
        glGetShaderInfoLog(s, sizeof log - 1, nullptr, log);
        error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Compiles both stages and links them into p. After a failed link p.id stays set, and the
// destructor deletes it.
bool GLDevice::Build(Program& p, const char* vs, const char* fs, std::string& error) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return false;
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        glDeleteShader(v);
        return false;
    }
    p.id = glCreateProgram();
    glAttachShader(p.id, v);
    glAttachShader(p.id, f);
    const char* names[] = {"a_position", "a_normal", "a_uv",        "a_color",      "a_model0", "a_model1",
                           "a_model2",   "a_model3", "a_tint",      "a_boneIndex",  "a_boneWeight", "a_bones"};
    // Bound locations take effect at link time, so this has to come before glLinkProgram. Binding
    // a name that a shader does not declare is allowed.
    for (GLuint i = 0; i < 12; ++i) glBindAttribLocation(p.id, i, names[i]);
    glLinkProgram(p.id);
    // A shader deleted while attached lives on until its program goes, so nothing else has to
    // release the two.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {0};
        glGetProgramInfoLog(p.id, sizeof log - 1, nullptr, log);
        error = std::string("shader link: ") + log;
        return false;
    }
    return true;
}

bool GLDevice::Init(std::string& error) {
    gles_ = !epoxy_is_desktop_gl();
    int version = epoxy_gl_version();
    // epoxy reports major times 10 plus minor: 3.3 arrives as 33, and the message splits it again
    // with / 10 and % 10.
    if (version < (gles_ ? 30 : 33)) {
        error = std::string("the current context is ") + (gles_ ? "OpenGL ES " : "OpenGL ") + std::to_string(version / 10) +
                "." + std::to_string(version % 10) + "; OpenGL 3.3 or OpenGL ES 3.0 is needed";
        return false;
    }
    if (!Build(surface_, glsl::kSurfaceVertex, glsl::kSurfaceFragment, error)) return false;
    // Shares the vertex shader with surface_, so shadow casters are placed and skinned by the same
    // code as the visible surfaces.
    if (!Build(depth_, glsl::kSurfaceVertex, glsl::kDepthFragment, error)) return false;
    if (!Build(sky_, glsl::kSkyVertex, glsl::kSkyFragment, error)) return false;
    glGenBuffers(1, &instanceVbo_);
    glGenVertexArrays(1, &emptyVao_);
    glGenTextures(1, &boneTex_);
    glBindTexture(GL_TEXTURE_2D, boneTex_);
    // Nearest filtering returns matrix values unblended. It also needs no mipmaps, whereas the
    // default minifying filter would leave this texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    std::vector<float> identity(static_cast<size_t>(kPaletteWidth) * 4, 0.0f);
    // Sixteen floats make one matrix and offsets 0, 5, 10 and 15 are its diagonal, so the first
    // row starts out as 256 identity matrices.
    for (size_t t = 0; t < identity.size(); t += 16) identity[t] = identity[t + 5] = identity[t + 10] = identity[t + 15] = 1.0f;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kPaletteWidth, 1, 0, GL_RGBA, GL_FLOAT, identity.data());
    boneRows_ = 1;

    glGenVertexArrays(1, &particleVao_);
    glGenBuffers(1, &particleVbo_);
    glGenBuffers(1, &particleIbo_);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    // Unlike the GL_ARRAY_BUFFER binding, this one is stored in the vertex array, so DrawParticles
    // gets its indices by binding particleVao_ alone.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, particleIbo_);
    glEnableVertexAttribArray(kPos);
    glVertexAttribPointer(kPos, 3, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex), reinterpret_cast<void*>(offsetof(ParticleVertex, pos)));
    glEnableVertexAttribArray(kUv);
    glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex), reinterpret_cast<void*>(offsetof(ParticleVertex, uv)));
    glEnableVertexAttribArray(kColor);
    glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ParticleVertex),
                          reinterpret_cast<void*>(offsetof(ParticleVertex, color)));
    glBindVertexArray(0);
    // An error still pending at this point fails the setup instead of showing up in the first
    // frame.
    GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        error = "OpenGL error " + std::to_string(err) + " while setting up";
        return false;
    }
    return true;
}

// Also runs on a device whose Init stopped halfway. GL ignores the deletion of name 0, so objects
// that were never made do no harm here.
GLDevice::~GLDevice() {
    for (auto& [id, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
        if (m.skinVbo) glDeleteBuffers(1, &m.skinVbo);
    }
    for (auto& [id, t] : textures_) glDeleteTextures(1, &t.tex);
    glDeleteBuffers(1, &instanceVbo_);
    glDeleteTextures(1, &boneTex_);
    glDeleteVertexArrays(1, &emptyVao_);
    glDeleteVertexArrays(1, &particleVao_);
    glDeleteBuffers(1, &particleVbo_);
    glDeleteBuffers(1, &particleIbo_);
    if (sceneFbo_) glDeleteFramebuffers(1, &sceneFbo_);
    if (sceneColor_) glDeleteRenderbuffers(1, &sceneColor_);
    if (sceneDepth_) glDeleteRenderbuffers(1, &sceneDepth_);
    if (outFbo_) glDeleteFramebuffers(1, &outFbo_);
    if (outColor_) glDeleteRenderbuffers(1, &outColor_);
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (shadowTex_) glDeleteTextures(1, &shadowTex_);
    for (Program* p : {&surface_, &depth_, &sky_})
        if (p->id) glDeleteProgram(p->id);
}

// ---- 2. resources --------------------------------------------------------------------------

GpuMesh* GLDevice::Upload(const Mesh& mesh) {
    // Finds the GPU copy by mesh id and refills it when the version differs. A new mesh gets an
    // empty entry; pointers to unordered_map elements survive later inserts, so the returned one
    // holds until Sweep erases the entry.
    GpuMesh& gm = meshes_[mesh.id()];
    gm.lastUsed = frame_;
    if (gm.version == mesh.version() && gm.vao) return &gm;
    std::string why;
    // An invalid mesh is reported once per version. Its submesh list is emptied so that
    // DrawBatches skips it, and a mesh that has no vertex array yet gives null.
    if (!mesh.Validate(why)) {
        if (gm.version != mesh.version())
            Diag::Error("Mesh '" + mesh.name + "' not drawn: " + why);
        gm.version = mesh.version();
        gm.submeshes.clear();
        return gm.vao ? &gm : nullptr;
    }
    if (!gm.vao) {
        glGenVertexArrays(1, &gm.vao);
        glGenBuffers(1, &gm.vbo);
        glGenBuffers(1, &gm.ibo);
    }
    gm.version = mesh.version();
    size_t n = mesh.vertices.size();
    std::vector<MeshVertex> verts(n);
    // Normals, uvs and colours may be fewer than the positions: missing entries become up, (0, 0)
    // and white.
    for (size_t i = 0; i < n; ++i) {
        MeshVertex& v = verts[i];
        const Vector3& p = mesh.vertices[i];
        v.pos[0] = p.x, v.pos[1] = p.y, v.pos[2] = p.z;
        Vector3 nn = i < mesh.normals.size() ? mesh.normals[i] : Vector3::up();
        v.normal[0] = nn.x, v.normal[1] = nn.y, v.normal[2] = nn.z;
        Vector2 uv = i < mesh.uv.size() ? mesh.uv[i] : Vector2(0, 0);
        v.uv[0] = uv.x, v.uv[1] = uv.y;
        Color c = i < mesh.colors.size() ? mesh.colors[i] : Color::white();
        v.color[0] = Color::ToByte(c.r), v.color[1] = Color::ToByte(c.g), v.color[2] = Color::ToByte(c.b),
        v.color[3] = Color::ToByte(c.a);
    }
    std::vector<uint32_t> indices;
    gm.submeshes.clear();
    gm.perLod = mesh.submeshes.size();
    // The lists go one after another into a single index buffer, with the submeshes of level 0
    // first. Given two submeshes of 6 and 12 indices there, the second starts at byte 24 and level
    // 1 at byte 72.
    for (int lod = 0; lod < mesh.lodCount(); ++lod)
        for (int s = 0; s < mesh.subMeshCount(); ++s) {
            const auto& list = mesh.indices(lod, s);
            gm.submeshes.emplace_back(indices.size() * sizeof(uint32_t), static_cast<GLsizei>(list.size()));
            indices.insert(indices.end(), list.begin(), list.end());
        }
    // Attribute pointers and the element buffer are recorded in the bound vertex array, so it has
    // to stay bound until the last of them is set.
    glBindVertexArray(gm.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gm.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(MeshVertex)), verts.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(kPos);
    glVertexAttribPointer(kPos, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, pos)));
    glEnableVertexAttribArray(kNormal);
    glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(kUv);
    glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    glEnableVertexAttribArray(kColor);
    glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, color)));
    // A divisor of 1 makes an attribute advance once per instance instead of once per vertex. It
    // is set here once, while BindInstances gives the pointers anew for each batch.
    for (GLuint a = kModel0; a <= kTint; ++a) glVertexAttribDivisor(a, 1);
    glVertexAttribDivisor(kBones, 1);
    if (mesh.isSkinned()) {
        std::vector<SkinVertex> skin(n);
        // Reads boneWeights up to the vertex count, so a skinned mesh needs one entry per vertex.
        for (size_t i = 0; i < n; ++i)
            for (size_t k = 0; k < 4; ++k) {
                skin[i].index[k] = static_cast<float>(mesh.boneWeights[i].boneIndex[k]);
                skin[i].weight[k] = mesh.boneWeights[i].weight[k];
            }
        if (!gm.skinVbo) glGenBuffers(1, &gm.skinVbo);
        glBindBuffer(GL_ARRAY_BUFFER, gm.skinVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(skin.size() * sizeof(SkinVertex)), skin.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(kBoneIndex);
        glVertexAttribPointer(kBoneIndex, 4, GL_FLOAT, GL_FALSE, sizeof(SkinVertex), reinterpret_cast<void*>(offsetof(SkinVertex, index)));
        glEnableVertexAttribArray(kBoneWeight);
        glVertexAttribPointer(kBoneWeight, 4, GL_FLOAT, GL_FALSE, sizeof(SkinVertex), reinterpret_cast<void*>(offsetof(SkinVertex, weight)));
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gm.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    return &gm;
}

// Returns the GL texture for an image, uploading it when it is new or its version has changed. The
// upload binds to whichever texture unit is active; callers select unit 0 first, so the shadow map
// and the palette stay bound on theirs.
GLuint GLDevice::TextureFor(const Texture* tex) {
    // Null and malformed textures are replaced by the built-in white one, so callers may pass
    // either.
    if (!tex || !tex->valid()) tex = BuiltinTextures::White().get();
    GpuTexture& gt = textures_[tex->id()];
    gt.lastUsed = frame_;
    if (gt.tex && gt.version == tex->version()) return gt.tex;
    if (!gt.tex) glGenTextures(1, &gt.tex);
    gt.version = tex->version();
    glBindTexture(GL_TEXTURE_2D, gt.tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex->width, tex->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, tex->pixels.data());
    // Both minifying filters below read mipmaps, so these are rebuilt with each upload. Filter and
    // wrap settings are applied only here, so a change to them on a Texture shows only after
    // MarkModified.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, tex->linearFilter ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, tex->linearFilter ? GL_LINEAR : GL_NEAREST);
    GLint wrap = tex->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return gt.tex;
}

void GLDevice::Sweep() {
    // GPU copies of meshes and textures nobody drew for ten seconds' worth of frames go; an
    // asset drawn again later is simply uploaded again.
    const uint64_t idle = 600;
    // Looks only in every 300th frame, and a copy must have been idle for more than 600, so it
    // goes 601 to 900 frames after its last use. One last drawn in frame 10 survives frame 600 and
    // is erased in frame 900.
    if (frame_ % 300 != 0) return;
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (frame_ - it->second.lastUsed > idle) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            if (it->second.skinVbo) glDeleteBuffers(1, &it->second.skinVbo);
            // erase returns the next entry, which is why the loop header has no increment.
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (frame_ - it->second.lastUsed > idle) {
            glDeleteTextures(1, &it->second.tex);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

// ---- 3. targets ----------------------------------------------------------------------------

void GLDevice::EnsureTargets() {
    // Creates both targets on first use and gives them new storage when the Display sizes change.
    // The GL names are kept, so only the contents are lost.
    int w = Display::renderWidth(), h = Display::renderHeight();
    if (w != sceneW_ || h != sceneH_ || !sceneFbo_) {
        if (!sceneFbo_) {
            glGenFramebuffers(1, &sceneFbo_);
            glGenRenderbuffers(1, &sceneColor_);
            glGenRenderbuffers(1, &sceneDepth_);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, sceneColor_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            Diag::Error("Renderer: scene framebuffer " + std::to_string(w) + "x" + std::to_string(h) + " is incomplete");
        // Stored even when the framebuffer is incomplete, so the error is logged once per size and
        // not in every frame.
        sceneW_ = w, sceneH_ = h;
    }
    int ow = Display::outputWidth(), oh = Display::outputHeight();
    if (ow != outW_ || oh != outH_ || !outFbo_) {
        if (!outFbo_) {
            glGenFramebuffers(1, &outFbo_);
            glGenRenderbuffers(1, &outColor_);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, outColor_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, ow, oh);
        glBindFramebuffer(GL_FRAMEBUFFER, outFbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, outColor_);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            Diag::Error("Renderer: output framebuffer " + std::to_string(ow) + "x" + std::to_string(oh) + " is incomplete");
        outW_ = ow, outH_ = oh;
    }
}

// Makes the square depth texture the light renders into, and reallocates it when the resolution
// changes. shadowFbo_ ends up bound only when there was work to do, so DrawCamera binds it itself.
void GLDevice::EnsureShadowMap(int resolution) {
    if (resolution == shadowRes_ && shadowTex_) return;
    if (!shadowTex_) {
        glGenTextures(1, &shadowTex_);
        glGenFramebuffers(1, &shadowFbo_);
    }
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, resolution, resolution, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Sampling compares a reference depth with the stored one: LEQUAL passes when the reference is
    // no farther from the light than the nearest caster.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    // There is no colour attachment, so colour drawing and reading are switched off; otherwise the
    // framebuffer could count as incomplete.
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Diag::Error("Renderer: shadow map " + std::to_string(resolution) + " px is incomplete");
    shadowRes_ = resolution;
}

// ---- 4. passes -----------------------------------------------------------------------------

void GLDevice::BeginFrame() {
    // Advances first, so that copies used in this frame are stamped with its number and Sweep
    // measures against it.
    ++frame_;
    Sweep();
    EnsureTargets();
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    glViewport(0, 0, sceneW_, sceneH_);
    // glClear obeys the depth mask: with writes off, the old depth would remain.
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GLDevice::SetConstantInstance() {
    // Supplies the instance inputs as constants: identity model, white tint, normal up. GL takes
    // these for attributes whose arrays are disabled in the bound vertex array, as they are in
    // particleVao_. They belong to the context and not to the vertex array, so DrawParticles sets
    // them on each call.
    glVertexAttrib4f(kModel0, 1, 0, 0, 0);
    glVertexAttrib4f(kModel1, 0, 1, 0, 0);
    glVertexAttrib4f(kModel2, 0, 0, 1, 0);
    glVertexAttrib4f(kModel3, 0, 0, 0, 1);
    glVertexAttrib4f(kTint, 1, 1, 1, 1);
    glVertexAttrib3f(kNormal, 0, 1, 0);
    glVertexAttrib4f(kBoneIndex, 0, 0, 0, 0);
    glVertexAttrib4f(kBoneWeight, 1, 0, 0, 0);
}

void GLDevice::BindInstances(uint32_t first) {
    // Points the instance attributes at the batch's first entry in the shared buffer, because
    // OpenGL 3.3 and ES 3.0 have no draw call with a base instance. An entry is 96 bytes, so first
    // = 10 starts at byte 960. The mesh's vertex array must already be bound, as it stores these
    // pointers.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    size_t base = static_cast<size_t>(first) * sizeof(InstanceData);
    // A matrix attribute takes four locations, one per column; column 2 starts 32 bytes into
    // model.
    for (GLuint c = 0; c < 4; ++c) {
        glEnableVertexAttribArray(kModel0 + c);
        glVertexAttribPointer(kModel0 + c, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                              reinterpret_cast<void*>(base + offsetof(InstanceData, model) + c * 4 * sizeof(float)));
    }
    glEnableVertexAttribArray(kTint);
    glVertexAttribPointer(kTint, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                          reinterpret_cast<void*>(base + offsetof(InstanceData, tint)));
    glEnableVertexAttribArray(kBones);
    glVertexAttribPointer(kBones, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                          reinterpret_cast<void*>(base + offsetof(InstanceData, bones)));
}

void GLDevice::UploadPalette(const RenderQueue& queue) {
    // Copies the camera's bone matrices into the texture on unit 2. An empty palette leaves the
    // earlier contents in place.
    size_t count = queue.bonePalette.size();
    if (count == 0) return;
    if (count > kPaletteMaxBones) {
        static bool reported = false;
        if (!reported) Diag::Warning("Renderer: " + std::to_string(count) + " skinned bones in one camera; the first " +
                                     std::to_string(kPaletteMaxBones) + " are drawn right");
        reported = true;
        count = kPaletteMaxBones;
    }
    // Rounds up to whole rows: 300 bones are 1200 texels and need 2 rows.
    const int rows = static_cast<int>((count * 4 + kPaletteWidth - 1) / kPaletteWidth);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, boneTex_);
    // Growing at least doubles the rows, so a slowly rising bone count does not reallocate each
    // time. The new storage holds nothing yet, which is fine because the whole palette is written
    // below.
    if (rows > boneRows_) {
        boneRows_ = std::max(rows, boneRows_ * 2);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kPaletteWidth, boneRows_, 0, GL_RGBA, GL_FLOAT, nullptr);
    }
    // Whole rows first, then the part row: matrices are 16 floats laid out as 4 texels.
    const float* data = queue.bonePalette.front().m;
    // 300 bones give one full row of 256 matrices and a rest of 176 texels for the other 44, read
    // from 1024 * 4 floats into the data. A single rectangle of 2 rows would read past the end of
    // the palette.
    const int fullRows = static_cast<int>(count * 4 / kPaletteWidth);
    if (fullRows > 0)
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kPaletteWidth, fullRows, GL_RGBA, GL_FLOAT, data);
    const int rest = static_cast<int>(count * 4 % kPaletteWidth);
    if (rest > 0)
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, fullRows, rest, 1, GL_RGBA, GL_FLOAT,
                        data + static_cast<size_t>(fullRows) * kPaletteWidth * 4);
    // Unit 0 has to be active again, or the bind in EnsureShadowMap would replace the palette on
    // unit 2.
    glActiveTexture(GL_TEXTURE0);
}

void GLDevice::SetFrameUniforms(const Camera& camera, const RenderQueue& queue, bool shadowsOn) {
    // Sets what holds for all surfaces of one camera; BindMaterial adds the values of each batch.
    // It also makes surface_ the current program, which DrawBatches and the decal loop rely on.
    Program& p = surface_;
    glUseProgram(p.id);
    glUniformMatrix4fv(p.Loc("u_viewProj"), 1, GL_FALSE, queue.viewProjection.data());
    glUniformMatrix4fv(p.Loc("u_lightViewProj"), 1, GL_FALSE, queue.shadow.lightViewProjection.data());
    const Light* light = Light::main();
    // A zero direction is replaced by straight down, so the shader gets one with a length.
    Vector3 dir = queue.shadow.lightDirection.sqrMagnitude() > 0 ? queue.shadow.lightDirection : Vector3(0, -1, 0);
    glUniform3f(p.Loc("u_lightDir"), dir.x, dir.y, dir.z);
    // Without a main light the light colour is black, and the shadow inputs that follow are 0.
    Color lc = light ? light->color * light->intensity : Color::black();
    glUniform3f(p.Loc("u_lightColor"), lc.r, lc.g, lc.b);
    Color amb = RenderSettings::ambientLight;
    glUniform3f(p.Loc("u_ambient"), amb.r, amb.g, amb.b);
    glUniform1f(p.Loc("u_shadowStrength"), light ? Mathf::Clamp01(light->shadowStrength) : 0.0f);
    glUniform1i(p.Loc("u_softShadows"), light && light->shadows == LightShadows::Soft ? 1 : 0);
    // Size of a shadow-map texel in texture coordinates, 1 / 2048 for a 2048 px map; max keeps a
    // resolution of 0 from dividing by zero.
    float texel = 1.0f / static_cast<float>(std::max(1, queue.shadow.resolution));
    glUniform2f(p.Loc("u_shadowTexel"), texel, texel);
    // Depth range of the shadow volume maps to 0..1; bias in metres over that range.
    float depthRange = 2.0f / std::max(1e-6f, std::fabs(queue.shadow.lightViewProjection(2, 2)));
    glUniform1f(p.Loc("u_depthBias"), light ? light->shadowBias / depthRange : 0.0f);
    glUniform1f(p.Loc("u_normalOffset"), light ? light->shadowNormalBias * queue.shadow.texelWorldSize : 0.0f);
    Vector3 cp = queue.cameraPosition;
    glUniform3f(p.Loc("u_cameraPos"), cp.x, cp.y, cp.z);
    // The FogMode values start at 1, which leaves 0 to mean no fog.
    glUniform1i(p.Loc("u_fogMode"), RenderSettings::fog ? static_cast<int>(RenderSettings::fogMode) : 0);
    Color fc = RenderSettings::fogColor;
    glUniform3f(p.Loc("u_fogColor"), fc.r, fc.g, fc.b);
    glUniform3f(p.Loc("u_fogParams"), RenderSettings::fogDensity, RenderSettings::fogStartDistance, RenderSettings::fogEndDistance);
    // Unit 0 is for the material, 1 for the shadow map and 2 for the bone palette. These must
    // agree with the glActiveTexture calls in BindMaterial, DrawCamera and UploadPalette.
    glUniform1i(p.Loc("u_texture"), 0);
    glUniform1i(p.Loc("u_shadowMap"), 1);
    glUniform1i(p.Loc("u_bones"), 2);
    glUniform1i(p.Loc("u_skinned"), 0);
    glUniform1i(p.Loc("u_additive"), 0);
    shadowsThisCamera_ = shadowsOn;
    (void)camera;
}

void GLDevice::BindMaterial(const Material* m, const Texture* overrideTex, bool receiveShadows) {
    // Applies one batch's look to surface_, which must be the current program. A null material
    // means white, a uv scale of 1, lit, not additive and single-sided; overrideTex goes before
    // the material's own texture.
    Program& p = surface_;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, TextureFor(overrideTex ? overrideTex : (m ? m->mainTexture.get() : nullptr)));
    Color c = m ? m->color : Color::white();
    glUniform4f(p.Loc("u_color"), c.r, c.g, c.b, c.a);
    Vector2 s = m ? m->textureScale : Vector2(1, 1);
    glUniform2f(p.Loc("u_uvScale"), s.x, s.y);
    glUniform1i(p.Loc("u_lit"), !m || m->lit ? 1 : 0);
    // Needs a shadow pass for this camera as well as a receiver that accepts shadows; without the
    // pass the map may hold another camera's depths.
    glUniform1i(p.Loc("u_shadowed"), shadowsThisCamera_ && receiveShadows ? 1 : 0);
    glUniform1i(p.Loc("u_additive"), m && m->additive ? 1 : 0);
    // Culling is set for every batch, so a double-sided one does not leave it off for the next.
    if (m && m->doubleSided) glDisable(GL_CULL_FACE);
    else glEnable(GL_CULL_FACE);
}

void GLDevice::DrawBatches(const std::vector<DrawBatch>& batches, const RenderQueue& queue, bool depthOnly) {
    (void)queue;
    // Draws the batches in list order, one instanced call each. depthOnly picks whose uniform
    // locations are used but does not switch programs, so the caller must have made depth_ or
    // surface_ current.
    Program& prog = depthOnly ? depth_ : surface_;
    for (const DrawBatch& b : batches) {
        GpuMesh* gm = Upload(*b.mesh);
        if (!gm || b.submesh >= static_cast<int>(gm->perLod)) continue;
        // Levels follow one another in the list: with two submeshes per level, level 1 and submesh
        // 1 give slot 3. The checks around it skip a batch whose submesh or level the uploaded
        // mesh does not have.
        size_t slot = static_cast<size_t>(b.lod) * gm->perLod + static_cast<size_t>(b.submesh);
        if (slot >= gm->submeshes.size()) continue;
        const auto& sub = gm->submeshes[slot];
        if (!depthOnly) BindMaterial(b.material, b.texture, b.receiveShadows);
        // Raised for this draw only and lowered after it, so unskinned batches and particles can
        // count on 0.
        if (b.skinned) glUniform1i(prog.Loc("u_skinned"), 1);
        glBindVertexArray(gm->vao);
        BindInstances(b.firstInstance);
        // With an element buffer bound, the pointer argument is a byte offset into that buffer.
        glDrawElementsInstanced(GL_TRIANGLES, sub.second, GL_UNSIGNED_INT, reinterpret_cast<void*>(sub.first),
                                static_cast<GLsizei>(b.instanceCount));
        if (b.skinned) glUniform1i(prog.Loc("u_skinned"), 0);
    }
    glBindVertexArray(0);
}

void GLDevice::DrawSky(const Camera& camera, const RenderQueue& queue) {
    // Paints the background with one triangle. The shader gets the inverse view-projection, which
    // takes clip-space positions back into the world.
    Program& p = sky_;
    glUseProgram(p.id);
    Matrix4x4 inv = queue.viewProjection.inverse();
    glUniformMatrix4fv(p.Loc("u_invViewProj"), 1, GL_FALSE, inv.data());
    Vector3 cp = queue.cameraPosition;
    glUniform3f(p.Loc("u_cameraPos"), cp.x, cp.y, cp.z);
    auto set = [&](const char* n, const Color& c) { glUniform3f(p.Loc(n), c.r, c.g, c.b); };
    set("u_top", RenderSettings::skyTopColor);
    set("u_horizon", RenderSettings::skyHorizonColor);
    set("u_ground", RenderSettings::skyGroundColor);
    set("u_fogColor", RenderSettings::fogColor);
    glUniform1i(p.Loc("u_fogMode"), RenderSettings::fog ? 1 : 0);
    const Light* light = Light::main();
    // The sun lies opposite to the light's direction. Without a light it is put straight up, with
    // a black colour and a size of 0.
    Vector3 toSun = light ? -light->direction() : Vector3::up();
    glUniform3f(p.Loc("u_sunDir"), toSun.x, toSun.y, toSun.z);
    Color sc = light ? light->color * light->intensity : Color::black();
    set("u_sunColor", sc);
    glUniform1f(p.Loc("u_sunSize"), light ? RenderSettings::sunSize : 0.0f);
    // Depth is neither tested nor written, so the sky cannot hide what is drawn after it. Both are
    // switched on again below for the opaque pass.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    (void)camera;
}

void GLDevice::DrawParticles(const Camera& camera, const RenderQueue& queue, RenderStats& stats) {
    // Draws particles as camera-facing quads built on the CPU, with one draw call per system. It
    // relies on SetFrameUniforms having filled surface_ for this camera and overrides only the
    // material inputs.
    std::vector<const ParticleSystem*> systems;
    for (const ParticleSystem* ps : ParticleSystem::all())
        if (ps->particleCount() > 0 && camera.cullingMask.Contains(ps->gameObject()->layer())) systems.push_back(ps);
    if (systems.empty()) return;
    Vector3 cp = queue.cameraPosition;
    // Blending needs far systems first. They are ordered by their transforms; the particles inside
    // a system keep their stored order.
    std::sort(systems.begin(), systems.end(), [&](const ParticleSystem* a, const ParticleSystem* b) {
        return (a->transform()->position() - cp).sqrMagnitude() > (b->transform()->position() - cp).sqrMagnitude();
    });
    // The rows of the view rotation are the camera's axes in world space, and in a column-major
    // array the first row sits at 0, 4 and 8.
    Vector3 right(queue.view.m[0], queue.view.m[4], queue.view.m[8]);
    Vector3 up(queue.view.m[1], queue.view.m[5], queue.view.m[9]);
    // Shared by all systems of this camera and spent in drawing order: with a limit of 1000,
    // systems of 700 and 500 particles draw 700 and 300.
    int budget = QualitySettings::current().maxParticles;

    glUseProgram(surface_.id);
    glUniform1i(surface_.Loc("u_lit"), 0);
    glUniform1i(surface_.Loc("u_shadowed"), 0);
    glUniform4f(surface_.Loc("u_color"), 1, 1, 1, 1);
    glUniform2f(surface_.Loc("u_uvScale"), 1, 1);
    glBindVertexArray(particleVao_);
    SetConstantInstance();
    glDisable(GL_CULL_FACE);
    // Depth is still tested, so solid surfaces hide particles, but it is not written, so particles
    // do not cut holes into one another.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    for (const ParticleSystem* ps : systems) {
        if (budget <= 0) break;
        int n = std::min(ps->particleCount(), budget);
        budget -= n;
        particleVerts_.resize(static_cast<size_t>(n) * 4);
        for (int i = 0; i < n; ++i) {
            const Particle& p = ps->particles()[static_cast<size_t>(i)];
            float half = ps->SizeOf(p) * 0.5f;
            float a = p.rotation * Mathf::Deg2Rad, ca = std::cos(a), sa = std::sin(a);
            // Turns the camera axes by the particle's rotation: at 90 degrees r points along up
            // and u along minus right, each half the size long.
            Vector3 r = (right * ca + up * sa) * half, u = (up * ca - right * sa) * half;
            Color c = ps->ColorOf(p);
            uint8_t rgba[4] = {Color::ToByte(c.r), Color::ToByte(c.g), Color::ToByte(c.b), Color::ToByte(c.a)};
            const Vector3 corners[4] = {p.position - r - u, p.position - r + u, p.position + r + u, p.position + r - u};
            const float uvs[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
            for (int k = 0; k < 4; ++k) {
                ParticleVertex& v = particleVerts_[static_cast<size_t>(i * 4 + k)];
                v.pos[0] = corners[k].x, v.pos[1] = corners[k].y, v.pos[2] = corners[k].z;
                v.uv[0] = uvs[k][0], v.uv[1] = uvs[k][1];
                std::memcpy(v.color, rgba, 4);
            }
        }
        // The index pattern is the same for every system, so it is rebuilt only when one exceeds
        // the capacity. Quad 1 owns vertices 4 to 7 and gives the triangles 4, 5, 6 and 4, 6, 7.
        if (static_cast<size_t>(n) > particleCapacity_) {
            particleCapacity_ = std::max<size_t>(static_cast<size_t>(n), particleCapacity_ * 2);
            std::vector<uint32_t> idx(particleCapacity_ * 6);
            for (size_t q = 0; q < particleCapacity_; ++q) {
                uint32_t b = static_cast<uint32_t>(q * 4);
                uint32_t quad[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
                std::memcpy(&idx[q * 6], quad, sizeof quad);
            }
            // Lands in particleIbo_, the element buffer recorded in the bound particleVao_.
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(), GL_STATIC_DRAW);
        }
        glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleVerts_.size() * sizeof(ParticleVertex)),
                     particleVerts_.data(), GL_STREAM_DRAW);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, TextureFor(ps->texture.get() ? ps->texture.get() : BuiltinTextures::Get("particle").get()));
        glUniform1i(surface_.Loc("u_additive"), ps->additive ? 1 : 0);
        if (ps->additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        else glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDrawElements(GL_TRIANGLES, n * 6, GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
        stats.triangles += 2 * n;
        stats.particles += n;
    }
    glBindVertexArray(0);
    // Depth writes, blending and u_additive are put back here. Culling stays off until DrawCamera
    // enables it for the next camera.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glUniform1i(surface_.Loc("u_additive"), 0);
}

void GLDevice::DrawCamera(const Camera& camera, const RenderQueue& queue, RenderStats& stats) {
    // All passes of a camera read from one instance buffer, filled before the first draw. Its
    // capacity starts at 256 or more and at least doubles: from 256, a need of 300 gives 512 and a
    // need of 700 gives 700.
    if (!instanceCapacity_ || queue.instances.size() > instanceCapacity_) {
        instanceCapacity_ = std::max<size_t>(queue.instances.size(), std::max<size_t>(instanceCapacity_ * 2, 256));
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_ * sizeof(InstanceData)), nullptr, GL_STREAM_DRAW);
    }
    if (!queue.instances.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(queue.instances.size() * sizeof(InstanceData)),
                        queue.instances.data());
    }
    // Set afresh for each camera, since DrawParticles leaves culling off and hooks may draw
    // between cameras.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    // Comes before the shadow pass because skinned casters read the palette too.
    UploadPalette(queue);

    // Shadow pass.
    bool shadows = queue.shadow.enabled && Light::main() != nullptr;
    if (shadows) {
        // SetFrameUniforms takes the texel size from queue.shadow.resolution, so that value and
        // this one need to agree.
        EnsureShadowMap(QualitySettings::current().shadowResolution);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glViewport(0, 0, shadowRes_, shadowRes_);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glUseProgram(depth_.id);
        // The light's matrix takes the place of the camera's, so the shared vertex shader places
        // the casters as the light sees them.
        glUniformMatrix4fv(depth_.Loc("u_viewProj"), 1, GL_FALSE, queue.shadow.lightViewProjection.data());
        glUniformMatrix4fv(depth_.Loc("u_lightViewProj"), 1, GL_FALSE, queue.shadow.lightViewProjection.data());
        glUniform2f(depth_.Loc("u_uvScale"), 1, 1);
        glUniform1f(depth_.Loc("u_normalOffset"), 0.0f);
        glUniform1i(depth_.Loc("u_bones"), 2);
        glUniform1i(depth_.Loc("u_skinned"), 0);
        glDisable(GL_CULL_FACE);  // thin walls and open meshes still cast
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pushes the stored depth away from the light, more so on steep slopes, to keep lit
        // surfaces from shadowing themselves.
        glPolygonOffset(1.5f, 3.0f);
        DrawBatches(queue.shadowCasters, queue, true);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glEnable(GL_CULL_FACE);
    }

    // The shadow pass leaves its own framebuffer and viewport set, so both go back to the scene
    // here.
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    glViewport(0, 0, sceneW_, sceneH_);
    glDepthMask(GL_TRUE);
    switch (camera.clearFlags) {
        case CameraClearFlags::SolidColor:
            glClearColor(camera.backgroundColor.r, camera.backgroundColor.g, camera.backgroundColor.b, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Skybox:
            // Colour is not cleared, because the sky is painted over it.
            glClear(GL_DEPTH_BUFFER_BIT);
            DrawSky(camera, queue);
            ++stats.drawCalls;
            stats.triangles += 1;
            break;
        // Keeps the colours of the cameras drawn before, for a camera layered on top. Nothing
        // keeps their depth as well, so their surfaces can still hide this camera's.
        case CameraClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
        case CameraClearFlags::Nothing: break;
    }

    SetFrameUniforms(camera, queue, shadows);
    // Bound once per camera: the batches change only unit 0, so the shadow map stays on unit 1 for
    // all of them.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTex_ ? shadowTex_ : 0);
    glActiveTexture(GL_TEXTURE0);
    if (!shadowTex_) glUniform1i(surface_.Loc("u_shadowed"), 0);
    // Opaque surfaces go first and write depth, so the blended ones after them are hidden where
    // something solid is in front.
    DrawBatches(queue.opaque, queue, false);

    // Decals and transparent surfaces: blended, no depth writes.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pulls decals towards the camera so that they win the depth test against the surface they lie
    // on.
    glPolygonOffset(-1.0f, -4.0f);
    // Decal batches carry no material, so a default one stands in, with culling off; their opacity
    // comes with the instance tint.
    Material decalLook;
    decalLook.doubleSided = true;
    for (const DrawBatch& b : queue.decals) {
        GpuMesh* gm = Upload(*b.mesh);
        if (!gm || gm->submeshes.empty()) continue;
        BindMaterial(&decalLook, b.texture ? b.texture : BuiltinTextures::Get("bullethole").get(), true);
        glBindVertexArray(gm->vao);
        BindInstances(b.firstInstance);
        // Uses only the first submesh of level 0, which starts at byte 0 of the index buffer,
        // hence the null offset.
        glDrawElementsInstanced(GL_TRIANGLES, gm->submeshes[0].second, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(b.instanceCount));
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    // Each batch is drawn by itself, because the blend function can change between neighbours and
    // the back to front order must hold.
    for (const DrawBatch& b : queue.transparent) {
        if (b.material && b.material->additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        else glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        DrawBatches({b}, queue, false);
    }
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);

    DrawParticles(camera, queue, stats);
    rendered_ = true;
}

void GLDevice::BindSceneTarget(int& width, int& height) {
    // Hooks draw into the scene framebuffer, not the output image, so their work is scaled with
    // the scene in EndFrame.
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    glViewport(0, 0, sceneW_, sceneH_);
    width = sceneW_;
    height = sceneH_;
}

void GLDevice::EndFrame() {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, outFbo_);
    // Copies colour only, and filters only when the two sizes differ.
    glBlitFramebuffer(0, 0, sceneW_, sceneH_, 0, 0, outW_, outH_, GL_COLOR_BUFFER_BIT,
                      (sceneW_ == outW_ && sceneH_ == outH_) ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, outFbo_);
    GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        static uint64_t reported = 0;
        // Stops after five messages per process, since an error that recurs would otherwise be
        // logged in every frame.
        if (reported++ < 5) Diag::Error("Renderer: OpenGL error " + std::to_string(err) + " in frame " + std::to_string(frame_));
    }
}

bool GLDevice::ReadOutput(std::vector<uint8_t>& rgba, int& width, int& height) {
    // Fails until a camera has been drawn, as the output image holds nothing before that.
    if (!rendered_ || !outFbo_) return false;
    width = outW_, height = outH_;
    rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, outFbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL rows start at the bottom; images start at the top.
    size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> tmp(row);
    // Swaps rows from the outside in: with 5 rows, 0 trades with 4 and 1 with 3, while the middle
    // one stays.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = &rgba[static_cast<size_t>(y) * row];
        uint8_t* b = &rgba[static_cast<size_t>(height - 1 - y) * row];
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    return glGetError() == GL_NO_ERROR;
}

void GLDevice::PresentToWindow(int width, int height) {
    // Copies the output image to framebuffer 0, the window's own, and scales it if the window has
    // another size. Afterwards the output framebuffer is bound again, as EndFrame leaves it.
    if (!outFbo_) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, outFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, outW_, outH_, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                      (width == outW_ && height == outH_) ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, outFbo_);
}

}  // namespace

// Gives null with the reason in error when Init fails; the half-built device then frees its GL
// objects in its destructor, so the context must still be current.
std::unique_ptr<RenderDevice> CreateGLDevice(std::string& error) {
    auto dev = std::make_unique<GLDevice>();
    if (!dev->Init(error)) return nullptr;
    return dev;
}

}  // namespace engine
