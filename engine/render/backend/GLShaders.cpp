/*
 * Holds the GLSL for three jobs: drawing lit, fogged surfaces, laying down depth alone, and
 * painting a sky behind the scene. The surface vertex stage places static or skinned instances and
 * hands its fragment stage a world position, normal and shadow-map position. The sources carry no
 * #version line or default float precision, so both must be put in front before compiling.
 * Attributes have no layout locations and are matched by name.
 */
#include "engine/render/backend/GLShaders.h"

namespace engine::glsl {

// When u_skinned is set the bones replace the a_model columns entirely, so the palette must
// already include the instance's world placement. Weights must add up to 1, because world.xyz is
// used without dividing by w. With a_bones.x = 300 and index 2, t = 1208, which is column 184 of
// row 1; 1024 divides by four, so a matrix never straddles two rows. The normal offset moves only
// the shadow lookup, not the drawn vertex.
const char* const kSurfaceVertex = R"(
in vec3 a_position;
in vec3 a_normal;
in vec2 a_uv;
in vec4 a_color;
in vec4 a_model0;
in vec4 a_model1;
in vec4 a_model2;
in vec4 a_model3;
in vec4 a_tint;
in vec4 a_boneIndex;
in vec4 a_boneWeight;
in vec4 a_bones;

uniform mat4 u_viewProj;
uniform mat4 u_lightViewProj;
uniform int u_skinned;
uniform sampler2D u_bones;
uniform vec2 u_uvScale;
uniform float u_normalOffset;

out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_shadow;

// The palette holds every skinned instance's bones, 1024 texels a row, four texels a matrix;
// a_bones.x is where this instance's bones start.
mat4 boneMatrix(float index) {
    int t = (int(a_bones.x + 0.5) + int(index + 0.5)) * 4;
    ivec2 at = ivec2(t % 1024, t / 1024);
    return mat4(texelFetch(u_bones, at, 0), texelFetch(u_bones, at + ivec2(1, 0), 0),
                texelFetch(u_bones, at + ivec2(2, 0), 0), texelFetch(u_bones, at + ivec2(3, 0), 0));
}

void main() {
    mat4 model;
    if (u_skinned != 0) {
        model = boneMatrix(a_boneIndex.x) * a_boneWeight.x + boneMatrix(a_boneIndex.y) * a_boneWeight.y +
                boneMatrix(a_boneIndex.z) * a_boneWeight.z + boneMatrix(a_boneIndex.w) * a_boneWeight.w;
    } else {
        model = mat4(a_model0, a_model1, a_model2, a_model3);
    }
    vec4 world = model * vec4(a_position, 1.0);
    mat3 normalMatrix = transpose(inverse(mat3(model)));
    vec3 n = normalMatrix * a_normal;
    v_normal = dot(n, n) > 0.0 ? normalize(n) : vec3(0.0, 1.0, 0.0);
    v_world = world.xyz;
    v_uv = a_uv * u_uvScale;
    v_color = a_color * a_tint;
    v_shadow = u_lightViewProj * vec4(world.xyz + v_normal * u_normalOffset, 1.0);
    gl_Position = u_viewProj * world;
}
)";

// u_lightDir is the unit direction the light travels, hence the minus in ndl. Points outside the
// shadow map count as lit. Fog's f is the share of surface colour kept: in mode 1, with
// u_fogParams.y = 10, z = 50 and distance 20, it is 30 / 40 = 0.75. Additive surfaces fade to
// black, since blending in the fog colour would brighten what lies behind.
const char* const kSurfaceFragment = R"(
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
in vec4 v_shadow;

uniform sampler2D u_texture;
uniform highp sampler2DShadow u_shadowMap;
uniform vec4 u_color;
uniform int u_lit;
uniform int u_shadowed;
uniform vec3 u_lightDir;
uniform vec3 u_lightColor;
uniform vec3 u_ambient;
uniform float u_shadowStrength;
uniform float u_depthBias;
uniform vec2 u_shadowTexel;
uniform int u_softShadows;
uniform vec3 u_cameraPos;
uniform int u_fogMode;
uniform vec3 u_fogColor;
uniform vec3 u_fogParams;
uniform int u_additive;

out vec4 o_color;

float shadowVisibility() {
    vec3 p = v_shadow.xyz / v_shadow.w * 0.5 + 0.5;
    if (p.z >= 1.0 || p.x <= 0.0 || p.y <= 0.0 || p.x >= 1.0 || p.y >= 1.0) return 1.0;
    float ref = p.z - u_depthBias;
    if (u_softShadows == 0) return texture(u_shadowMap, vec3(p.xy, ref));
    float sum = 0.0;
    sum += texture(u_shadowMap, vec3(p.xy + vec2(-0.5, -0.5) * u_shadowTexel, ref));
    sum += texture(u_shadowMap, vec3(p.xy + vec2(0.5, -0.5) * u_shadowTexel, ref));
    sum += texture(u_shadowMap, vec3(p.xy + vec2(-0.5, 0.5) * u_shadowTexel, ref));
    sum += texture(u_shadowMap, vec3(p.xy + vec2(0.5, 0.5) * u_shadowTexel, ref));
    return sum * 0.25;
}

void main() {
    vec4 base = texture(u_texture, v_uv) * u_color * v_color;
    vec3 rgb = base.rgb;
    if (u_lit != 0) {
        vec3 n = normalize(v_normal);
        if (!gl_FrontFacing) n = -n;
        float ndl = max(dot(n, -u_lightDir), 0.0);
        float visible = 1.0;
        if (u_shadowed != 0 && ndl > 0.0) visible = mix(1.0, shadowVisibility(), u_shadowStrength);
        rgb = base.rgb * (u_ambient + u_lightColor * (ndl * visible));
    }
    if (u_fogMode != 0) {
        float d = length(v_world - u_cameraPos);
        float f;
        if (u_fogMode == 1) f = clamp((u_fogParams.z - d) / max(u_fogParams.z - u_fogParams.y, 0.001), 0.0, 1.0);
        else if (u_fogMode == 2) f = exp(-u_fogParams.x * d);
        else f = exp(-(u_fogParams.x * d) * (u_fogParams.x * d));
        rgb = mix(u_additive != 0 ? vec3(0.0) : u_fogColor, rgb, f);
    }
    o_color = vec4(rgb, base.a);
}
)";

// Depth comes from the rasterizer, so the body is empty. No texture is sampled, so see-through
// texels write depth like solid ones.
const char* const kDepthFragment = R"(
in vec2 v_uv;
void main() {}
)";

// Needs no vertex buffer: vertices 0, 1 and 2 land on (-1,-1), (3,-1) and (-1,3), one triangle
// covering the screen. Depth comes out as exactly 1.0, so a strict less-than test against a buffer
// cleared to 1.0 would reject it.
const char* const kSkyVertex = R"(
out vec2 v_ndc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    v_ndc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Turns each pixel into a view ray through the far plane and colours it by height. The ground
// colour is reached in full at h = -1/3. u_sunDir points towards the sun; size 1 fades the disc in
// between cosines 0.98 and 0.99. Fog covers the horizon fully and is nearly gone by h = 0.5.
const char* const kSkyFragment = R"(
in vec2 v_ndc;
uniform mat4 u_invViewProj;
uniform vec3 u_cameraPos;
uniform vec3 u_top;
uniform vec3 u_horizon;
uniform vec3 u_ground;
uniform vec3 u_sunDir;
uniform vec3 u_sunColor;
uniform float u_sunSize;
uniform int u_fogMode;
uniform vec3 u_fogColor;
out vec4 o_color;
void main() {
    vec4 farPoint = u_invViewProj * vec4(v_ndc, 1.0, 1.0);
    vec3 dir = normalize(farPoint.xyz / farPoint.w - u_cameraPos);
    float h = dir.y;
    vec3 c = h >= 0.0 ? mix(u_horizon, u_top, pow(clamp(h, 0.0, 1.0), 0.6))
                      : mix(u_horizon, u_ground, pow(clamp(-h * 3.0, 0.0, 1.0), 0.5));
    if (u_sunSize > 0.0) {
        float s = smoothstep(1.0 - u_sunSize * 0.02, 1.0 - u_sunSize * 0.01, dot(dir, u_sunDir));
        c += u_sunColor * s;
    }
    if (u_fogMode != 0) c = mix(c, u_fogColor, pow(1.0 - clamp(abs(h), 0.0, 1.0), 8.0));
    o_color = vec4(c, 1.0);
}
)";

}  // namespace engine::glsl
