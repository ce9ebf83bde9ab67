/*
 * GLSL text for drawing world geometry, its shadow depth, terrain and the UI, kept as plain string
 * constants. The light, shadow and fog functions live in one macro of string literals that the
 * preprocessor joins into both lit fragment sources, so an edit there changes meshes and terrain
 * alike. GLSL wants the #version line before any declaration, hence the macro always follows it.
 * Vertex stages hand on the world position, which the lit fragment stages need for the shadow
 * lookup and the fog distance.
 */
#include "engine/present/shaders.hpp"

namespace eng::shaders {

namespace {
// Shared by the two lit programs: the light and the fog of the scene's look.
#define WW_LIGHT_AND_FOG                                                                   \
  "uniform vec3 uLightDir;\n"   /* the way the light travels */                            \
  "uniform vec3 uLightColor;\n"                                                            \
  "uniform vec3 uAmbient;\n"                                                               \
  "uniform vec3 uEye;\n"                                                                   \
  "uniform int uFogMode;\n"     /* 0 off, 1 linear, 2 exponential, 3 exponential squared */ \
  "uniform vec3 uFogColor;\n"                                                              \
  "uniform vec3 uFogParams;\n"  /* density, start, end */                                  \
  "uniform int uShadows;\n"       /* 1: the light's shadow map is bound */                  \
  "uniform mat4 uShadowMatrix;\n" /* world -> the map's 0..1 cube */                         \
  "uniform sampler2D uShadowMap;\n"                                                         \
  "uniform float uShadowTexel;\n"                                                           \
  "float lightAt(vec3 world) {\n"                                                            \
  "  if (uShadows == 0) return 1.0;\n"                                                      \
  "  vec4 p = uShadowMatrix * vec4(world, 1.0);\n"                                          \
  "  vec3 q = p.xyz / p.w;\n"                                                               \
  "  if (q.x <= 0.0 || q.x >= 1.0 || q.y <= 0.0 || q.y >= 1.0 || q.z >= 1.0) return 1.0;\n" \
  "  float lit = 0.0;\n"  /* 4x4 samples: soft edges that do not crawl as the camera pans */ \
  "  for (int y = -2; y < 2; ++y)\n"                                                        \
  "    for (int x = -2; x < 2; ++x)\n"                                                      \
  "      lit += q.z - 0.0015 <= texture(uShadowMap, q.xy + (vec2(x, y) + 0.5) * uShadowTexel).r ? 1.0 : 0.0;\n" \
  "  return mix(1.0, lit / 16.0, 0.8);\n"                                                   \
  "}\n"                                                                                    \
  "vec3 lambertAt(vec3 normal, vec3 world) {\n"                                             \
  "  float len = length(normal);\n"                                                        \
  "  vec3 n = len > 1e-6 ? normal / len : vec3(0.0, 1.0, 0.0);\n"                          \
  "  float d = max(dot(n, -uLightDir), 0.0);\n"                                            \
  "  return uAmbient + uLightColor * d * (d > 0.0 ? lightAt(world) : 1.0);\n"              \
  "}\n"                                                                                    \
  "vec3 fogged(vec3 c, vec3 world) {\n"                                                    \
  "  if (uFogMode == 0) return c;\n"                                                       \
  "  float d = distance(world, uEye);\n"                                                   \
  "  float f;\n"                                                                           \
  "  if (uFogMode == 1) f = clamp((uFogParams.z - d) / max(uFogParams.z - uFogParams.y, 1e-4), 0.0, 1.0);\n" \
  "  else if (uFogMode == 2) f = exp(-uFogParams.x * d);\n"                                \
  "  else f = exp(-(uFogParams.x * d) * (uFogParams.x * d));\n"                            \
  "  return mix(uFogColor, c, f);\n"                                                       \
  "}\n"
}  // namespace

const char* const kWorldVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aJoints;   // a skinned mesh's joints, heaviest first
layout(location = 5) in vec4 aWeights;
layout(location = 6) in vec4 aInstance0;  // an instanced draw's model matrix, by columns
layout(location = 7) in vec4 aInstance1;
layout(location = 8) in vec4 aInstance2;
layout(location = 9) in vec4 aInstance3;
layout(location = 10) in vec4 aInstanceColor;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform int uInstanced;                 // 1: the model matrix and tint come per instance
uniform vec4 uUvScaleOffset;
uniform float uPointSize;
uniform int uBones;                     // influences used per vertex; 0: not skinned
uniform mat4 uJoints[32];
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
  vec4 local = vec4(aPosition, 1.0);
  vec3 normal = aNormal;
  if (uBones > 0) {
    mat4 skin = mat4(0.0);
    float total = 0.0;
    for (int k = 0; k < 4; ++k) {
      if (k < uBones) {
        skin += aWeights[k] * uJoints[int(aJoints[k])];
        total += aWeights[k];
      }
    }
    if (total > 0.0) {
      skin /= total;
      local = skin * local;
      normal = mat3(skin) * normal;
    }
  }
  vec4 world;
  if (uInstanced != 0) {
    // Instances are placed and turned, scaled evenly at most, so their own matrix carries the normals.
    mat4 model = mat4(aInstance0, aInstance1, aInstance2, aInstance3);
    world = model * local;
    vNormal = mat3(model) * normal;
    vColor = aColor * aInstanceColor;
  } else {
    world = uModel * local;
    vNormal = uNormalMatrix * normal;
    vColor = aColor;
  }
  vWorld = world.xyz;
  vUv = aUv * uUvScaleOffset.xy + uUvScaleOffset.zw;
  gl_Position = uViewProj * world;
  gl_PointSize = uPointSize;
}
)";

// The texture is always sampled, so a plain coloured draw needs a white one bound. Nearly clear
// pixels are discarded before lighting and so write no depth either. uRoundPoints must be 0 unless
// points are drawn, since gl_PointCoord has no meaning elsewhere. Shadow dims only the directional
// part and leaves a fifth of it: with 8 of 16 samples lit, lightAt gives 0.6. Fog comes last and
// spares alpha; in linear mode with start 10 and end 50, a point 20 away keeps 0.75 of its colour.
const char* const kWorldFragment = "#version 330 core\n" WW_LIGHT_AND_FOG R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform int uLit;
uniform int uRoundPoints;
uniform int uGlyph;  // 1: the texture is the glyph atlas, whose one channel is coverage
out vec4 fragColor;
void main() {
  if (uRoundPoints != 0 && length(gl_PointCoord - vec2(0.5)) > 0.5) discard;
  vec4 t = texture(uTexture, vUv);
  if (uGlyph != 0) t = vec4(1.0, 1.0, 1.0, t.r);
  vec4 c = t * uColor * vColor;
  if (c.a <= 0.002) discard;
  if (uLit != 0) c.rgb *= lambertAt(vNormal, vWorld);
  fragColor = vec4(fogged(c.rgb, vWorld), c.a);
}
)";

// Skinning and the choice of model matrix repeat kWorldVertex and must change together with it, or
// a shadow would part from its mesh. The attributes keep the same location numbers too, so one
// vertex layout can serve both programs. Normals, texture coordinates and colours are left out
// because only the position matters for depth.
const char* const kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 4) in vec4 aJoints;
layout(location = 5) in vec4 aWeights;
layout(location = 6) in vec4 aInstance0;
layout(location = 7) in vec4 aInstance1;
layout(location = 8) in vec4 aInstance2;
layout(location = 9) in vec4 aInstance3;
uniform mat4 uLightViewProj;
uniform mat4 uModel;
uniform int uInstanced;
uniform int uBones;
uniform mat4 uJoints[32];
void main() {
  vec4 local = vec4(aPosition, 1.0);
  if (uBones > 0) {
    mat4 skin = mat4(0.0);
    float total = 0.0;
    for (int k = 0; k < 4; ++k) {
      if (k < uBones) {
        skin += aWeights[k] * uJoints[int(aJoints[k])];
        total += aWeights[k];
      }
    }
    if (total > 0.0) local = (skin / total) * local;
  }
  mat4 model = uInstanced != 0 ? mat4(aInstance0, aInstance1, aInstance2, aInstance3) : uModel;
  gl_Position = uLightViewProj * model * local;
}
)";

// Empty on purpose: the depth that the rasteriser writes by itself is the whole result, and no
// colour output is declared.
const char* const kShadowFragment = R"(#version 330 core
void main() {}
)";

// Terrain is moved by uOrigin alone, never turned or scaled, which is why the normal passes
// through without a matrix. vLocal keeps the position from before the move, so the layer tiling
// stays fixed to the terrain wherever its origin lies.
const char* const kTerrainVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uViewProj;
uniform vec3 uOrigin;
out vec3 vWorld;
out vec3 vLocal;
out vec3 vNormal;
out vec2 vUv;
void main() {
  vLocal = aPosition;
  vWorld = aPosition + uOrigin;
  vNormal = aNormal;
  vUv = aUv;
  gl_Position = uViewProj * vec4(vWorld, 1.0);
}
)";

// Each layer repeats by its own tile size: with tiles 4 units wide uTiling.x is 0.25, so local x
// 10 samples at 2.5 plus the offset. Splat weights adding up to more than 1 are scaled back, while
// a smaller sum is left as it is and darkens the ground. Where the splat map is nearly empty the
// first layer takes over, and with no layers the ground is mid grey. The alpha of uTint is not
// used; the output is opaque.
const char* const kTerrainFragment = "#version 330 core\n" WW_LIGHT_AND_FOG R"(
in vec3 vWorld;
in vec3 vLocal;
in vec3 vNormal;
in vec2 vUv;
uniform sampler2D uSplat;
uniform sampler2D uLayer0;
uniform sampler2D uLayer1;
uniform sampler2D uLayer2;
uniform sampler2D uLayer3;
uniform vec4 uTiling[4];  // xy: 1 / tile size, zw: offset / tile size
uniform int uLayerCount;
uniform vec4 uTint;
out vec4 fragColor;
vec3 layer(int i) {
  vec2 p = vLocal.xz * uTiling[i].xy + uTiling[i].zw;
  if (i == 0) return texture(uLayer0, p).rgb;
  if (i == 1) return texture(uLayer1, p).rgb;
  if (i == 2) return texture(uLayer2, p).rgb;
  return texture(uLayer3, p).rgb;
}
void main() {
  vec3 c = vec3(0.5);
  if (uLayerCount > 0) {
    vec4 w = texture(uSplat, vUv);
    float sum = w.r + w.g + w.b + w.a;
    if (sum < 1e-3) { w = vec4(1.0, 0.0, 0.0, 0.0); sum = 1.0; }
    c = vec3(0.0);
    for (int i = 0; i < 4 && i < uLayerCount; ++i) c += w[i] * layer(i);
    c /= max(sum, 1.0);
  }
  c *= uTint.rgb * lambertAt(vNormal, vWorld);
  fragColor = vec4(fogged(c, vWorld), 1.0);
}
)";

// Maps pixels to clip space: on a screen 1280 wide, x 0 becomes -1, 640 becomes 0 and 1280 becomes
// 1. Both systems have y pointing up, so nothing is flipped. Every vertex gets depth 0, which
// leaves overlap to the order of drawing. uScreen must be in the same units as the positions and
// not zero.
const char* const kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// For glyphs the coverage scales only alpha and the colour stays whole, so edges fade into the
// background under ordinary, not premultiplied, alpha blending.
const char* const kUiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform int uGlyph;
out vec4 fragColor;
void main() {
  vec4 t = texture(uTexture, vUv);
  fragColor = uGlyph != 0 ? vec4(vColor.rgb, vColor.a * t.r) : t * vColor;
}
)";

#undef WW_LIGHT_AND_FOG

}  // namespace eng::shaders
