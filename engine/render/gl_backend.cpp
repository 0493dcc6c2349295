#include "engine/render/gl_backend.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "engine/platform/log.h"
#include "engine/render/gl_api.h"
#include "engine/render/ui_batches.h"
#include "engine/window/window.h"

namespace engine {
namespace {

// A model matrix of 16 floats, a colour of 4 and an emission of 4, which the shader reads as six
// vec4 attributes 16 bytes apart. Padding or a new field would shift them all.
static_assert(sizeof(MeshInstance) == 24 * sizeof(float), "instances are uploaded as they are");
// Position 3, colour 4 and uv 2 floats.
static_assert(sizeof(EffectVertex) == 9 * sizeof(float), "effect vertices are uploaded as they are");
// Position 2, uv 2, colour 4 and the textured flag 1.
static_assert(sizeof(UiVertex) == 9 * sizeof(float), "interface vertices are uploaded as they are");

// Every program has one source for both kinds of context; its first lines are chosen at load: the
// desktop's shading language version, or the phone's with the precisions it leaves to the shader
// (fragment shaders have no default for floats there).
const char* kDesktopPrologue = "#version 330 core\n";
const char* kEsPrologue = "#version 300 es\nprecision highp float;\nprecision highp int;\n";

const char* kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
layout(location = 6) in vec4 iColor;
layout(location = 7) in vec4 iEmission;
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec4 vColor;
out vec3 vEmission;
out vec3 vWorld;
flat out int vPattern;
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  // The inverse transpose up to its scale (the cofactors), which the fragment's normalize drops;
  // the determinant's sign keeps a mirrored shape's normals pointing out.
  mat3 m = mat3(model);
  mat3 cofactors = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
  vNormal = cofactors * aNormal * sign(dot(m[0], cofactors[0]));
  vColor = iColor;
  vEmission = iEmission.rgb;
  vPattern = int(iEmission.a + 0.5) - 1;
  vec4 world = model * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  gl_Position = uViewProjection * world;
}
)";

// Patterns are drawn in the plane the face mostly lies in; 0 is a plain colour.
const char* kLitFragment = R"(
in vec3 vNormal;
in vec4 vColor;
in vec3 vEmission;
in vec3 vWorld;
flat in int vPattern;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec4 oColor;
float Joint(float t, float width) { return smoothstep(0.0, width, t) * smoothstep(0.0, width, 1.0 - t); }
void main() {
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  float diffuse = max(dot(n, -uLightDirection), 0.0);
  vec3 albedo = vColor.rgb;
  if (vPattern > 0) {
    vec3 a = abs(n);
    vec2 p = a.y > 0.7 ? vWorld.xz : (a.x > 0.7 ? vWorld.zy : vWorld.xy);
    float shade = 1.0;
    if (vPattern == 1) {
      vec2 cell = p / vec2(0.62, 0.3);
      float row = floor(cell.y);
      cell.x += 0.5 * mod(row, 2.0);
      vec2 f = fract(cell);
      float brick = floor(cell.x) * 7.0 + row * 13.0;
      shade = mix(0.72, 0.94 + 0.06 * fract(sin(brick) * 43758.5), Joint(f.x, 0.05) * Joint(f.y, 0.1));
    } else if (vPattern == 2) {
      vec2 f = fract(p / vec2(1.25, 1.25));
      shade = mix(0.8, 1.0, Joint(f.x, 0.025) * Joint(f.y, 0.025)) * (f.y > 0.93 ? 1.08 : 1.0);
    } else if (vPattern == 3) {
      float f = fract(p.y / 0.35);
      shade = mix(0.78, 1.0, Joint(f, 0.08)) * (0.94 + 0.06 * f);
    } else {
      float f = fract(p.x / 0.3);
      shade = mix(0.75, 1.0, Joint(f, 0.1));
    }
    albedo *= shade;
  }
  oColor = vec4(albedo * (uAmbient + uLightColor * diffuse) + vEmission, vColor.a);
}
)";

const char* kEffectVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUv;
layout(location = 3) in float aDepth;
uniform mat4 uViewProjection;
uniform int uFar;  // set for the backdrop: its layers at the given depths, behind everything
out vec4 vColor;
out vec2 vUv;
void main() {
  vColor = aColor;
  vUv = aUv;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
  if (uFar != 0) gl_Position.z = gl_Position.w * aDepth;
}
)";

const char* kEffectFragment = R"(
in vec4 vColor;
in vec2 vUv;
out vec4 oColor;
void main() {
  vec4 c = vColor;
  if (vUv.x >= 0.0) c.a *= 1.0 - smoothstep(0.75, 1.0, length(vUv * 2.0 - 1.0));
  if (c.a <= 0.004) discard;
  oColor = c;
}
)";

const char* kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aTextured;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

// One fragment shader per interface shade: each reads only the texture its shade needs.
const char* kUiFlatFragment = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 oColor;
void main() {
  if (vColor.a <= 0.004) discard;
  oColor = vColor;
}
)";

const char* kUiFontFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 oColor;
void main() {
  vec4 c = vColor;
  c.a *= texture(uAtlas, vUv).r;
  if (c.a <= 0.004) discard;
  oColor = c;
}
)";

const char* kUiPictureFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uPictures;
out vec4 oColor;
void main() {
  vec4 c = vColor * texture(uPictures, vUv);
  if (c.a <= 0.004) discard;
  oColor = c;
}
)";

// A picture in shades of grey of the same brightness (a control the player cannot use yet).
const char* kUiGreyPictureFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uPictures;
out vec4 oColor;
void main() {
  vec4 p = texture(uPictures, vUv);
  vec4 c = vColor * vec4(vec3(dot(p.rgb, vec3(0.299, 0.587, 0.114))), p.a);
  if (c.a <= 0.004) discard;
  oColor = c;
}
)";

// Open shapes can be seen from behind, so DrawPass must not cull their back faces among the opaque
// runs.
bool IsClosed(PrimitiveType type) { return type != PrimitiveType::Plane && type != PrimitiveType::Quad; }

// An id of 0 means not built. A location of -1 is ignored by the uniform calls, so a uniform that
// the driver dropped does no harm.
struct Program {
  GLuint id = 0;
  GLint viewProjection = -1;
};

// One mesh at one level of detail. The vertex array remembers the index buffer, so binding `vao`
// is enough to draw; indexCount is in indices, not triangles.
struct PrimitiveBuffers {
  GLuint vao = 0, vertices = 0, indices = 0;
  GLsizei indexCount = 0;
};

}  // namespace

struct GlBackend::State {
  std::shared_ptr<Window> window;
  gl::Api gl;
  bool es = false;  // an OpenGL ES context: the shaders get its prologue
  Program lit, effect;
  std::array<Program, kUiShadeCount> ui;  // by UiShade
  GLint lightDirection = -1, lightColor = -1, ambient = -1, effectFar = -1;
  UiBatches uiBatches;
  // Device screen rows (drawable pixels) between the interface's opaque bands at the bottom and
  // the top: the world under the bands is not drawn.
  GLint sceneBottom = 0, sceneTop = 0;
  // The picture atlas: a colour texture with its own depth, drawn into by picture passes.
  GLuint pictureFbo = 0, pictureTexture = 0, pictureDepth = 0;
  // Remembers a refusal so that later pictures neither try again nor log again.
  bool pictureFailed = false;
  std::array<std::array<PrimitiveBuffers, kDetailLevels>, kPrimitiveCount> primitives{};
  // Shared by effects and backdrops, whose vertices differ in stride and store, so both drawing
  // methods set the attribute pointers again before each draw.
  GLuint effectVao = 0;
  std::array<GLuint, 4> effectStores{}, backdropStores{};  // per camera pass, as the instance stores
  // The interface has a single store, so the pointers recorded in Setup stay right for every
  // frame.
  GLuint uiVao = 0, uiBuffer = 0;
  GLuint atlas = 0;
  uint64_t atlasVersion = 0;
  // Needed beside the version, since a first atlas whose version is 0 would otherwise look as if
  // it were loaded already.
  bool atlasLoaded = false;
  // Zero until the first Draw, which is how ReadPixels knows that there is nothing to read.
  int lastWidth = 0, lastHeight = 0;  // of the device's screen in the drawable
  // DrawPass adds this to each viewport; DrawPicture swaps in the picture's corner for the length
  // of its pass.
  int originX = 0, originY = 0;       // its bottom-left corner there
  bool skipFirstClear = false;        // the frame's whole clear did the first camera's
  // Every instance of a pass in one upload: the opaque lists by kind, then the transparent ones
  // far to near. A software rasteriser finishes all pending drawing before a buffer in use may be
  // refilled, so one store per pass (and one per list below) keeps it from stalling mid-frame.
  std::vector<MeshInstance> staged;
  std::array<GLuint, 4> instanceStores{};  // one per camera pass, reused in turn

  // Returns an empty string on success, otherwise the reason, with `program` left at 0.
  std::string Compile(GLuint& program, const char* vertexSource, const char* fragmentSource);
  // Needs all programs linked, because it asks for their uniform locations.
  void Setup();
  void Teardown();
  // `clear`: whether the pass clears as its camera says (false when that is done already).
  struct PassTarget {
    // These three are filled by position in braces at the calls, so their order must not change.
    bool clear = true;          // clears as its camera says (false when that is done already)
    bool depthCleared = false;  // without a clear of its own: the depth buffer is fresh
    bool underInterface = false;  // drawn before the interface, kept out of its opaque bands
  };
  void DrawPass(const CameraPass& pass, size_t index, const FrameData& frame, int width, int height,
                PassTarget target);
  void DrawInstances(PrimitiveType type, int detail, size_t first, size_t count);
  // The pass's instances into `staged` in drawing order, as runs of one kind and level of detail.
  void StageInstances(const CameraPass& pass, float viewportPixels);
  // A slice of `staged`: `first` and `count` are in instances, not bytes.
  struct InstanceRun {
    PrimitiveType type;
    int detail;
    size_t first, count;
  };
  std::vector<InstanceRun> opaqueRuns, transparentRuns;
  std::array<std::vector<MeshInstance>, kDetailLevels> byDetail;  // scratch of StageInstances
  void DrawUi(const FrameData& frame, int width, int height);
  void DrawEffects(GLuint buffer, const std::vector<EffectVertex>& vertices);
  // The backdrop behind the solids on a fresh depth buffer: each triangle a layer just in front of
  // the far plane, later ones nearer; the opaque ones first, nearest first and writing depth, so
  // that a pixel is shaded once for the topmost of them; then the see-through ones in their order,
  // blended over what lies under them. The picture is the one painting them in order gives.
  void DrawBackdropLayers(GLuint buffer, const std::vector<EffectVertex>& backdrop);
  // Adds the layer's depth to an effect vertex, giving a stride of its own that the attribute
  // pointers must follow.
  struct LayerVertex {
    EffectVertex vertex;
    float depth;
  };
  std::vector<LayerVertex> layers;
  bool PictureTarget();
  void DrawPicture(const CameraPass& pass, size_t index, const FrameData& frame);
};

// Made at the first picture; false (logged once) when the driver refuses it.
bool GlBackend::State::PictureTarget() {
  // The framebuffer's name doubles as the "already made" mark, which is why a failure resets it to
  // 0 below.
  if (pictureFbo) return true;
  if (pictureFailed) return false;
  constexpr int kSize = FrameData::kPictureAtlasSize;
  gl.GenTextures(1, &pictureTexture);
  gl.BindTexture(GL_TEXTURE_2D, pictureTexture);
  // Null data reserves the memory but leaves its contents undefined, hence the clear once the
  // framebuffer is complete.
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // The default minifying filter expects mipmaps; without any, the texture would count as
  // incomplete and could not be sampled.
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl.GenRenderbuffers(1, &pictureDepth);
  gl.BindRenderbuffer(GL_RENDERBUFFER, pictureDepth);
  gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kSize, kSize);
  gl.GenFramebuffers(1, &pictureFbo);
  gl.BindFramebuffer(GL_FRAMEBUFFER, pictureFbo);
  gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, pictureTexture, 0);
  gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, pictureDepth);
  // The check looks at the framebuffer bound now, so it must come before the window's own is bound
  // again.
  const bool complete = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (complete) {
    // Transparent where nothing is drawn.
    gl.Disable(GL_SCISSOR_TEST);
    gl.Viewport(0, 0, kSize, kSize);
    gl.ClearColor(0, 0, 0, 0);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) {
    LogWarning("Graphics: no picture atlas on this driver; pictures are left out");
    pictureFailed = true;
    // The texture and depth buffer stay allocated and are freed in Teardown.
    gl.DeleteFramebuffers(1, &pictureFbo);
    pictureFbo = 0;
  }
  return complete;
}

// One picture pass into its place in the atlas, cleared to transparent first.
void GlBackend::State::DrawPicture(const CameraPass& pass, size_t index, const FrameData& frame) {
  if (!PictureTarget()) return;
  // Whole atlas pixels counted from the bottom-left corner, as OpenGL counts them; fractions are
  // cut off.
  const Rect& p = pass.camera.picturePixels;
  const int x = static_cast<int>(p.x), y = static_cast<int>(p.y), w = static_cast<int>(p.w), h = static_cast<int>(p.h);
  gl.BindFramebuffer(GL_FRAMEBUFFER, pictureFbo);
  // A clear ignores the viewport and obeys only the scissor; without it this would wipe the other
  // pictures in the atlas.
  gl.Enable(GL_SCISSOR_TEST);
  gl.Scissor(x, y, w, h);
  // A depth clear does nothing while depth writes are off.
  gl.DepthMask(GL_TRUE);
  gl.ClearColor(0, 0, 0, 0);
  gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  gl.Disable(GL_SCISSOR_TEST);
  // DrawPass places its viewport relative to the origin, so the picture's corner stands in for the
  // screen's. A 128 by 64 picture at (256, 0) with a full viewport is drawn to exactly those
  // pixels.
  const int savedX = originX, savedY = originY;
  originX = x;
  originY = y;
  // No clear, as it is done above; the depth buffer is fresh, so a backdrop goes behind the
  // solids; and the interface's bands, which are rows of the window, don't apply.
  DrawPass(pass, index, frame, w, h, {false, true, false});
  originX = savedX;
  originY = savedY;
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Unlit triangles from their own store; the effect program is in use.
void GlBackend::State::DrawEffects(GLuint buffer, const std::vector<EffectVertex>& vertices) {
  gl.BindVertexArray(effectVao);
  // An attribute pointer records the buffer bound at the time of the call, so this must come
  // before the pointers are set.
  gl.BindBuffer(GL_ARRAY_BUFFER, buffer);
  for (GLuint a = 0; a < 3; ++a) gl.EnableVertexAttribArray(a);
  gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(EffectVertex),
                         reinterpret_cast<void*>(offsetof(EffectVertex, position)));
  gl.VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(EffectVertex),
                         reinterpret_cast<void*>(offsetof(EffectVertex, color)));
  gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(EffectVertex),
                         reinterpret_cast<void*>(offsetof(EffectVertex, uv)));
  // Giving the store new contents as a whole lets the driver hand out fresh memory instead of
  // waiting for draws that still read the old.
  gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(EffectVertex)), vertices.data(),
                GL_STREAM_DRAW);
  gl.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
}

// Expects the effect program in use with its matrix set. It leaves blending and depth writes on,
// uFar at 0 and attribute 3 off, which the plain effects drawn later depend on.
void GlBackend::State::DrawBackdropLayers(GLuint buffer, const std::vector<EffectVertex>& backdrop) {
  // 16 steps of a 24-bit depth buffer apart.
  constexpr float kLayerStep = 1.0f / (1 << 20);
  // One or two vertices left over at the end are dropped.
  const size_t triangles = backdrop.size() / 3;
  // Solid only if all three corners are nearly full in alpha and none has a disc uv, since a disc
  // fades at its rim and has to be blended.
  auto opaque = [&](size_t t) {
    for (size_t k = 3 * t; k < 3 * t + 3; ++k)
      if (backdrop[k].color.a < 0.999f || backdrop[k].uv.x >= 0) return false;
    return true;
  };
  layers.clear();
  // Runs from the last triangle down to 0. The depth comes from the place in the original list: of
  // three triangles, number 0 gets 1 - 1/2^20 and number 2 gets 1 - 3/2^20, which is nearer and so
  // drawn first.
  for (size_t t = triangles; t-- > 0;)
    if (opaque(t))
      for (size_t k = 3 * t; k < 3 * t + 3; ++k) layers.push_back({backdrop[k], 1.0f - static_cast<float>(t + 1) * kLayerStep});
  const size_t opaqueVertices = layers.size();
  // The same depth rule on the same numbering puts see-through layers between the solid ones. With
  // 0 and 2 solid and 1 see-through, number 1 blends over 0 but fails the depth test wherever 2
  // covers it.
  for (size_t t = 0; t < triangles; ++t)
    if (!opaque(t))
      for (size_t k = 3 * t; k < 3 * t + 3; ++k) layers.push_back({backdrop[k], 1.0f - static_cast<float>(t + 1) * kLayerStep});

  gl.BindVertexArray(effectVao);
  gl.BindBuffer(GL_ARRAY_BUFFER, buffer);
  for (GLuint a = 0; a < 4; ++a) gl.EnableVertexAttribArray(a);
  gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LayerVertex),
                         reinterpret_cast<void*>(offsetof(LayerVertex, vertex) + offsetof(EffectVertex, position)));
  gl.VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(LayerVertex),
                         reinterpret_cast<void*>(offsetof(LayerVertex, vertex) + offsetof(EffectVertex, color)));
  gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(LayerVertex),
                         reinterpret_cast<void*>(offsetof(LayerVertex, vertex) + offsetof(EffectVertex, uv)));
  // Only backdrops feed this attribute; the shader ignores it while uFar is 0.
  gl.VertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(LayerVertex), reinterpret_cast<void*>(offsetof(LayerVertex, depth)));
  gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(layers.size() * sizeof(LayerVertex)), layers.data(),
                GL_STREAM_DRAW);
  // Every layer takes its given depth from here on, until the reset below.
  gl.Uniform1i(effectFar, 1);
  gl.Enable(GL_DEPTH_TEST);
  gl.Disable(GL_BLEND);
  gl.DepthMask(GL_TRUE);
  // The depth test also rejects pixels that the pass's solids already cover, as they were drawn
  // first and lie nearer.
  gl.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(opaqueVertices));
  gl.Enable(GL_BLEND);
  gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // The see-through layers are tested against the depth buffer but don't change it.
  gl.DepthMask(GL_FALSE);
  gl.DrawArrays(GL_TRIANGLES, static_cast<GLint>(opaqueVertices), static_cast<GLsizei>(layers.size() - opaqueVertices));
  gl.DepthMask(GL_TRUE);
  gl.Uniform1i(effectFar, 0);
  // Left on, a later DrawEffects on this vertex array would still fetch depths from the backdrop's
  // store and could run past its end.
  gl.DisableVertexAttribArray(3);
}

std::string GlBackend::State::Compile(GLuint& program, const char* vertexSource, const char* fragmentSource) {
  auto stage = [&](GLenum kind, const char* source, std::string& error) -> GLuint {
    GLuint s = gl.CreateShader(kind);
    const char* parts[] = {es ? kEsPrologue : kDesktopPrologue, source};
    gl.ShaderSource(s, 2, parts, nullptr);
    gl.CompileShader(s);
    GLint ok = 0;
    gl.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char log[1024] = {};
      gl.GetShaderInfoLog(s, sizeof log, nullptr, log);
      error = log;
      gl.DeleteShader(s);
      return 0;
    }
    return s;
  };
  std::string error;
  GLuint vs = stage(GL_VERTEX_SHADER, vertexSource, error);
  if (!vs) return error.empty() ? "vertex shader" : error;
  GLuint fs = stage(GL_FRAGMENT_SHADER, fragmentSource, error);
  if (!fs) {
    gl.DeleteShader(vs);
    return error.empty() ? "fragment shader" : error;
  }
  program = gl.CreateProgram();
  gl.AttachShader(program, vs);
  gl.AttachShader(program, fs);
  gl.LinkProgram(program);
  gl.DeleteShader(vs);
  gl.DeleteShader(fs);
  GLint ok = 0;
  gl.GetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    gl.GetProgramInfoLog(program, sizeof log, nullptr, log);
    gl.DeleteProgram(program);
    program = 0;
    return log[0] ? log : "link";
  }
  return {};
}

void GlBackend::State::Setup() {
  // Locations are fixed once a program is linked, so they are asked for once and kept.
  lit.viewProjection = gl.GetUniformLocation(lit.id, "uViewProjection");
  lightDirection = gl.GetUniformLocation(lit.id, "uLightDirection");
  lightColor = gl.GetUniformLocation(lit.id, "uLightColor");
  ambient = gl.GetUniformLocation(lit.id, "uAmbient");
  effect.viewProjection = gl.GetUniformLocation(effect.id, "uViewProjection");
  effectFar = gl.GetUniformLocation(effect.id, "uFar");
  for (Program& p : ui) p.viewProjection = gl.GetUniformLocation(p.id, "uProjection");
  // The font atlas is read from unit 0, the picture atlas from unit 1.
  gl.UseProgram(ui[static_cast<size_t>(UiShade::Font)].id);
  // A sampler's unit is stored in the program that is in use, so it needs setting only once, but
  // with that program bound.
  gl.Uniform1i(gl.GetUniformLocation(ui[static_cast<size_t>(UiShade::Font)].id, "uAtlas"), 0);
  for (UiShade shade : {UiShade::Picture, UiShade::GreyPicture}) {
    gl.UseProgram(ui[static_cast<size_t>(shade)].id);
    gl.Uniform1i(gl.GetUniformLocation(ui[static_cast<size_t>(shade)].id, "uPictures"), 1);
  }
  gl.UseProgram(0);

  // Each kind gets buffers at each level, though StageInstances picks only level 0 for kinds
  // without levels of detail.
  for (int i = 0; i < kPrimitiveCount; ++i)
    for (int detail = 0; detail < kDetailLevels; ++detail) {
      const Mesh& mesh = PrimitiveMesh(static_cast<PrimitiveType>(i), detail);
      PrimitiveBuffers& p = primitives[static_cast<size_t>(i)][static_cast<size_t>(detail)];
      gl.GenVertexArrays(1, &p.vao);
      // Bound before the buffers so that it records the attribute pointers and the index buffer
      // made below.
      gl.BindVertexArray(p.vao);
      gl.GenBuffers(1, &p.vertices);
      gl.BindBuffer(GL_ARRAY_BUFFER, p.vertices);
      gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)),
                    mesh.vertices.data(), GL_STATIC_DRAW);
      gl.EnableVertexAttribArray(0);
      gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                             reinterpret_cast<void*>(offsetof(MeshVertex, position)));
      gl.EnableVertexAttribArray(1);
      gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                             reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
      gl.GenBuffers(1, &p.indices);
      // Unlike GL_ARRAY_BUFFER, this binding belongs to the vertex array, so it must be made while
      // that is bound.
      gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, p.indices);
      gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint16_t)),
                    mesh.indices.data(), GL_STATIC_DRAW);
      p.indexCount = static_cast<GLsizei>(mesh.indices.size());
      // Attributes 2 to 7 hold the instance data. A divisor of 1 moves them on once per instance
      // instead of once per vertex; their pointers are set in DrawInstances, as they differ from
      // run to run.
      for (GLuint a = 0; a < 6; ++a) {
        gl.EnableVertexAttribArray(2 + a);
        gl.VertexAttribDivisor(2 + a, 1);
      }
    }
  gl.GenBuffers(static_cast<GLsizei>(instanceStores.size()), instanceStores.data());

  gl.GenVertexArrays(1, &effectVao);
  gl.BindVertexArray(effectVao);
  gl.GenBuffers(static_cast<GLsizei>(effectStores.size()), effectStores.data());
  gl.GenBuffers(static_cast<GLsizei>(backdropStores.size()), backdropStores.data());
  gl.BindBuffer(GL_ARRAY_BUFFER, effectStores[0]);
  gl.EnableVertexAttribArray(0);
  gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(EffectVertex),
                         reinterpret_cast<void*>(offsetof(EffectVertex, position)));
  gl.EnableVertexAttribArray(1);
  gl.VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(EffectVertex),
                         reinterpret_cast<void*>(offsetof(EffectVertex, color)));
  gl.EnableVertexAttribArray(2);
  gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(EffectVertex),
                         reinterpret_cast<void*>(offsetof(EffectVertex, uv)));

  gl.GenVertexArrays(1, &uiVao);
  gl.BindVertexArray(uiVao);
  gl.GenBuffers(1, &uiBuffer);
  gl.BindBuffer(GL_ARRAY_BUFFER, uiBuffer);
  gl.EnableVertexAttribArray(0);
  gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                         reinterpret_cast<void*>(offsetof(UiVertex, position)));
  gl.EnableVertexAttribArray(1);
  gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, uv)));
  gl.EnableVertexAttribArray(2);
  gl.VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                         reinterpret_cast<void*>(offsetof(UiVertex, color)));
  gl.EnableVertexAttribArray(3);
  gl.VertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                         reinterpret_cast<void*>(offsetof(UiVertex, textured)));
  // Unbound so that later calls can't change the interface's vertex array by accident.
  gl.BindVertexArray(0);

  // Has no image yet; DrawUi uploads one when a frame brings an atlas.
  gl.GenTextures(1, &atlas);
  gl.BindTexture(GL_TEXTURE_2D, atlas);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Clockwise triangles face out (see primitives.h); both sides are drawn and lit.
  gl.FrontFace(GL_CW);
  // Takes effect only while GL_CULL_FACE is enabled, which DrawPass does run by run.
  gl.CullFace(GL_BACK);
  // Equal depth passes, so a later surface at the same depth as an earlier one is still drawn.
  gl.DepthFunc(GL_LEQUAL);
}

// Does nothing once the window is closed. It also serves a Create that stopped halfway: names
// still 0 are ignored by the delete calls.
void GlBackend::State::Teardown() {
  if (!window || !window->isOpen()) return;
  window->MakeCurrent();
  for (auto& levels : primitives)
    for (auto& p : levels) {
      gl.DeleteVertexArrays(1, &p.vao);
      gl.DeleteBuffers(1, &p.vertices);
      gl.DeleteBuffers(1, &p.indices);
    }
  gl.DeleteBuffers(1, &uiBuffer);
  gl.DeleteBuffers(static_cast<GLsizei>(effectStores.size()), effectStores.data());
  gl.DeleteBuffers(static_cast<GLsizei>(backdropStores.size()), backdropStores.data());
  gl.DeleteBuffers(static_cast<GLsizei>(instanceStores.size()), instanceStores.data());
  GLuint arrays[] = {effectVao, uiVao};
  gl.DeleteVertexArrays(2, arrays);
  gl.DeleteTextures(1, &atlas);
  if (pictureFbo) gl.DeleteFramebuffers(1, &pictureFbo);
  if (pictureTexture) gl.DeleteTextures(1, &pictureTexture);
  if (pictureDepth) gl.DeleteRenderbuffers(1, &pictureDepth);
  // Names each interface program by index, so a new shade needs an entry here as well as in
  // Create.
  for (GLuint p : {lit.id, effect.id, ui[0].id, ui[1].id, ui[2].id, ui[3].id})
    if (p) gl.DeleteProgram(p);
}

std::unique_ptr<GlBackend> GlBackend::Create(std::shared_ptr<Window> shared) {
  if (!shared || !shared->isOpen()) {
    LogWarning("Graphics: no window; running headless");
    return nullptr;
  }
  Window& window = *shared;
  auto state = std::make_unique<State>();
  state->window = std::move(shared);
  window.MakeCurrent();
  auto lookup = [](const char* name, const void* w) { return static_cast<const Window*>(w)->GetProcAddress(name); };
  if (const char* missing = state->gl.Load(lookup, &window)) {
    LogWarning(std::string("Graphics: OpenGL function ") + missing + " is missing; running headless");
    return nullptr;
  }
  const char* version = reinterpret_cast<const char*>(state->gl.GetString(GL_VERSION));
  state->es = version && std::strncmp(version, "OpenGL ES", 9) == 0;
  for (auto [program, vs, fs] : {std::tuple{&state->lit, kLitVertex, kLitFragment},
                                 std::tuple{&state->effect, kEffectVertex, kEffectFragment},
                                 std::tuple{&state->ui[0], kUiVertex, kUiFlatFragment},
                                 std::tuple{&state->ui[1], kUiVertex, kUiFontFragment},
                                 std::tuple{&state->ui[2], kUiVertex, kUiPictureFragment},
                                 std::tuple{&state->ui[3], kUiVertex, kUiGreyPictureFragment}}) {
    std::string error = state->Compile(program->id, vs, fs);
    if (!error.empty()) {
      LogWarning("Graphics: a shader failed to build (" + error + "); running headless");
      state->Teardown();
      return nullptr;
    }
  }
  state->Setup();
  const char* renderer = reinterpret_cast<const char*>(state->gl.GetString(GL_RENDERER));
  // An ES context's version already begins "OpenGL ES".
  LogInfo(std::string("Graphics: ") + (state->es ? "" : "OpenGL ") + (version ? version : "?") + " on " +
          (renderer ? renderer : "?"));
  return std::unique_ptr<GlBackend>(new GlBackend(std::move(state)));
}

GlBackend::GlBackend(std::unique_ptr<State> state) : state_(std::move(state)) {}

// Runs while the state still holds the window, whose context is needed to delete anything.
GlBackend::~GlBackend() { state_->Teardown(); }

// Draws `count` staged instances from `first` on: the instance attributes of the kind's vertex
// array are pointed at that run of the store bound to GL_ARRAY_BUFFER.
void GlBackend::State::DrawInstances(PrimitiveType type, int detail, size_t first, size_t count) {
  if (count == 0) return;
  const PrimitiveBuffers& p = primitives[static_cast<size_t>(type)][static_cast<size_t>(detail)];
  gl.BindVertexArray(p.vao);
  // OpenGL 3.3 can't start an instanced draw at a given instance, so the pointers are moved
  // instead. With 96 bytes per instance, a run from instance 3 starts at byte 288, and its third
  // vec4 at 288 + 32 = 320.
  const uintptr_t base = first * sizeof(MeshInstance);
  for (GLuint a = 0; a < 6; ++a)
    gl.VertexAttribPointer(2 + a, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                           reinterpret_cast<void*>(base + a * 4 * sizeof(float)));
  gl.DrawElementsInstanced(GL_TRIANGLES, p.indexCount, GL_UNSIGNED_SHORT, nullptr, static_cast<GLsizei>(count));
}

// viewportPixels is the viewport's height in pixels, which turns an instance's share of the screen
// into a size that chooses its level. The runs refer to positions in `staged`, so it must not be
// changed until they are drawn.
void GlBackend::State::StageInstances(const CameraPass& pass, float viewportPixels) {
  staged.clear();
  opaqueRuns.clear();
  transparentRuns.clear();
  auto detailOf = [&](PrimitiveType type, const Mat4& model) {
    return HasDetailLevels(type) ? DetailLevelFor(pass.ScreenShare(model) * viewportPixels) : 0;
  };
  // Opaque: by kind, then by level; each level keeps the list's near-to-far order.
  for (int i = 0; i < kPrimitiveCount; ++i) {
    const auto type = static_cast<PrimitiveType>(i);
    const auto& list = pass.opaque[static_cast<size_t>(i)];
    if (list.empty()) continue;
    // Cleared rather than remade, which keeps the memory from kind to kind and frame to frame.
    for (auto& level : byDetail) level.clear();
    for (const MeshInstance& m : list) byDetail[static_cast<size_t>(detailOf(type, m.model))].push_back(m);
    for (int detail = 0; detail < kDetailLevels; ++detail) {
      const auto& level = byDetail[static_cast<size_t>(detail)];
      if (level.empty()) continue;
      // The size before the insertion is where this run begins, so the run must be recorded first.
      opaqueRuns.push_back({type, detail, staged.size(), level.size()});
      staged.insert(staged.end(), level.begin(), level.end());
    }
  }
  // Transparent: far to near as sorted; neighbours of one kind and level share a draw.
  for (const TransparentMesh& t : pass.transparent) {
    const int detail = detailOf(t.type, t.instance.model);
    // A new run starts whenever kind or level changes. Kinds A A B A give three runs of 2, 1 and
    // 1: joining the last A to the first two would break the far-to-near order that blending
    // needs.
    if (transparentRuns.empty() || transparentRuns.back().type != t.type || transparentRuns.back().detail != detail)
      transparentRuns.push_back({t.type, detail, staged.size(), 0});
    staged.push_back(t.instance);
    ++transparentRuns.back().count;
  }
}

void GlBackend::State::DrawPass(const CameraPass& pass, size_t index, const FrameData& frame, int width, int height,
                                PassTarget target) {
  const Rect& v = pass.camera.viewport;
  // Viewports are fractions of the target, rounded to the nearest pixel: 0.25 of 1279 is 319.75,
  // which becomes 320.
  const GLint x = originX + static_cast<GLint>(v.x * static_cast<float>(width) + 0.5f);
  const GLint y = originY + static_cast<GLint>(v.y * static_cast<float>(height) + 0.5f);
  const GLsizei w = static_cast<GLsizei>(v.w * static_cast<float>(width) + 0.5f);
  const GLsizei h = static_cast<GLsizei>(v.h * static_cast<float>(height) + 0.5f);
  // Returns before any state is touched.
  if (w <= 0 || h <= 0) return;
  gl.Viewport(x, y, w, h);
  // Must be on for the depth clears below as well as for the solids.
  gl.DepthMask(GL_TRUE);
  bool depthCleared = target.depthCleared;
  if (target.clear) {
    gl.Enable(GL_SCISSOR_TEST);
    // Keeps the clear inside this camera's part of the target, because clearing ignores the
    // viewport.
    gl.Scissor(x, y, w, h);
    if (pass.camera.clearColor) {
      const Color& c = pass.camera.background;
      gl.ClearColor(c.r, c.g, c.b, 1.0f);
      // A colour clear takes the depth with it.
      gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (pass.camera.clearDepth) {
      gl.Clear(GL_DEPTH_BUFFER_BIT);
    }
    depthCleared = pass.camera.clearDepth;
    gl.Disable(GL_SCISSOR_TEST);
  }
  if (target.underInterface) {
    // Rows that the interface's opaque bands hide are left as they are.
    const GLint bottom = std::max(y, sceneBottom), top = std::min(y + h, sceneTop);
    // The pass is wholly hidden by the bands. Any clear of its own has been done by now, and the
    // scissor is still off for whatever comes next.
    if (top <= bottom) return;
    gl.Enable(GL_SCISSOR_TEST);
    // With y = 0, h = 720, sceneBottom = 60 and sceneTop = 700, rows 60 to 699 are drawn. The
    // viewport stays whole, so the picture is cut and not squeezed.
    gl.Scissor(x, bottom, w, top - bottom);
  }

  const Mat4 viewProjection = pass.camera.projection * pass.camera.view;
  // On a fresh depth buffer the backdrop goes behind everything near the far plane, drawn after the
  // solids so that only the pixels they leave are shaded; otherwise it is painted first, as a
  // plain layer under the pass.
  const bool backdropBehind = depthCleared;
  auto drawBackdrop = [&] {
    if (pass.backdrop.empty()) return;
    gl.UseProgram(effect.id);
    gl.UniformMatrix4fv(effect.viewProjection, 1, GL_FALSE, viewProjection.m);
    // The fifth pass and later ones use the last store.
    const GLuint backdropStore = backdropStores[std::min(index, backdropStores.size() - 1)];
    if (backdropBehind) {
      DrawBackdropLayers(backdropStore, pass.backdrop);
      return;
    }
    // Turning the test off also stops depth writes, so the backdrop can't hide the solids that
    // follow.
    gl.Disable(GL_DEPTH_TEST);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    DrawEffects(backdropStore, pass.backdrop);
  };
  if (!backdropBehind) drawBackdrop();
  // Sets again what the backdrop may have changed, so the solids don't depend on which way it
  // went.
  gl.Enable(GL_DEPTH_TEST);
  gl.Disable(GL_BLEND);
  gl.UseProgram(lit.id);
  gl.UniformMatrix4fv(lit.viewProjection, 1, GL_FALSE, viewProjection.m);
  // The shader uses the direction in a dot product as it is, so its length must be 1 or the light
  // would be scaled.
  Vec3 d = frame.lighting.direction.Normalized();
  gl.Uniform3f(lightDirection, d.x, d.y, d.z);
  gl.Uniform3f(lightColor, frame.lighting.color.r, frame.lighting.color.g, frame.lighting.color.b);
  gl.Uniform3f(ambient, frame.lighting.ambient.r, frame.lighting.ambient.g, frame.lighting.ambient.b);
  StageInstances(pass, static_cast<float>(h));
  // Passes past the stores' count share the last one (and may wait for it).
  const GLuint store = instanceStores[std::min(index, instanceStores.size() - 1)];
  // DrawInstances points its attributes at whichever buffer is bound here.
  gl.BindBuffer(GL_ARRAY_BUFFER, store);
  gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(staged.size() * sizeof(MeshInstance)), staged.data(),
                GL_STREAM_DRAW);
  for (const InstanceRun& run : opaqueRuns) {
    // The back of a closed shape is never seen: not rasterising it halves its cost.
    if (IsClosed(run.type)) gl.Enable(GL_CULL_FACE);
    else gl.Disable(GL_CULL_FACE);
    DrawInstances(run.type, run.detail, run.first, run.count);
  }
  // Off before the backdrop, whose triangles may face either way.
  gl.Disable(GL_CULL_FACE);

  if (backdropBehind) {
    drawBackdrop();
    // The backdrop changes both the program and the bound buffer. Without these two lines the
    // transparent instances would be read from its vertices.
    gl.UseProgram(lit.id);
    gl.BindBuffer(GL_ARRAY_BUFFER, store);
  }
  gl.Enable(GL_BLEND);
  gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Transparent shapes are hidden by solids but must not hide one another, so they test depth
  // without writing it.
  gl.DepthMask(GL_FALSE);
  // Far to near; runs of one kind share a draw. Only front faces, or a shape's own back would
  // blend over its front.
  gl.Enable(GL_CULL_FACE);
  gl.CullFace(GL_BACK);
  for (const InstanceRun& run : transparentRuns)
    DrawInstances(run.type, run.detail, run.first, run.count);
  gl.Disable(GL_CULL_FACE);

  // Drawn last with blending on and depth writes off, both still set from the transparent runs, so
  // effects lie over everything but are hidden by nearer solids.
  if (!pass.effects.empty()) {
    gl.UseProgram(effect.id);
    gl.UniformMatrix4fv(effect.viewProjection, 1, GL_FALSE, viewProjection.m);
    DrawEffects(effectStores[std::min(index, effectStores.size() - 1)], pass.effects);
  }
  // The next clear of the depth buffer needs writes on.
  gl.DepthMask(GL_TRUE);
  if (target.underInterface) gl.Disable(GL_SCISSOR_TEST);
}

void GlBackend::State::DrawUi(const FrameData& frame, int width, int height) {
  if (!frame.hasUi) return;
  const UiFrame& ui = frame.ui;
  uiBatches.Build(ui.vertices, ui.vertexCount);
  // Nothing has been changed yet, so leaving here needs no clean-up.
  if (uiBatches.runs().empty()) return;
  gl.Viewport(originX, originY, width, height);
  gl.Disable(GL_DEPTH_TEST);
  gl.Enable(GL_BLEND);
  gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Maps the frame's own size to the whole viewport, so the interface stretches with the window
  // without being laid out again.
  const Mat4 projection =
      Mat4::OrthographicOffCenter(0, static_cast<float>(frame.width), 0, static_cast<float>(frame.height), -1, 1);
  // Uniforms belong to a program, so each needs its own copy. The local `ui` hides the member,
  // hence `this->`.
  for (Program& p : this->ui) {
    gl.UseProgram(p.id);
    gl.UniformMatrix4fv(p.viewProjection, 1, GL_FALSE, projection.m);
  }
  // The units match those given to the samplers in Setup. Unit 0 comes last and stays active, so
  // the upload below goes to the font atlas and not to the pictures.
  gl.ActiveTexture(GL_TEXTURE1);
  gl.BindTexture(GL_TEXTURE_2D, pictureTexture);
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, atlas);
  if (ui.atlas && ui.atlasWidth > 0 && ui.atlasHeight > 0 && (!atlasLoaded || ui.atlasVersion != atlasVersion)) {
    // Rows are one byte per pixel without padding. At the default alignment of 4, an atlas 510
    // wide would be read at 512 bytes a row and come out slanted.
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_R8, ui.atlasWidth, ui.atlasHeight, 0, GL_RED, GL_UNSIGNED_BYTE, ui.atlas);
    atlasVersion = ui.atlasVersion;
    atlasLoaded = true;
  }
  const std::vector<UiVertex>& vertices = uiBatches.vertices();
  gl.BindVertexArray(uiVao);
  gl.BindBuffer(GL_ARRAY_BUFFER, uiBuffer);
  gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(UiVertex)), vertices.data(),
                GL_STREAM_DRAW);
  // Mirrors the state set above, so that blending is switched only where neighbouring runs differ.
  bool blending = true;
  for (const UiRun& run : uiBatches.runs()) {
    if (run.blend != blending) {
      if (run.blend) gl.Enable(GL_BLEND);
      else gl.Disable(GL_BLEND);
      blending = run.blend;
    }
    gl.UseProgram(this->ui[static_cast<size_t>(run.shade)].id);
    gl.DrawArrays(GL_TRIANGLES, static_cast<GLint>(run.first), static_cast<GLsizei>(run.count));
  }
  // Leaves blending on, as it was before the runs.
  if (!blending) gl.Enable(GL_BLEND);
}

void GlBackend::Draw(const FrameData& frame) {
  State& s = *state_;
  if (!s.window->isOpen()) return;
  s.window->MakeCurrent();
  for (size_t i = 0; i < frame.passCount; ++i)
    if (frame.passes[i].camera.toPicture) s.DrawPicture(frame.passes[i], i, frame);
  const Rect area = s.window->ContentRect();
  s.originX = static_cast<int>(area.x);
  s.originY = static_cast<int>(area.y);
  const int width = static_cast<int>(area.w + 0.5f), height = static_cast<int>(area.h + 0.5f);
  s.lastWidth = width;
  s.lastHeight = height;
  const int drawableWidth = s.window->drawableWidth(), drawableHeight = s.window->drawableHeight();
  s.gl.Disable(GL_SCISSOR_TEST);
  s.gl.Viewport(0, 0, drawableWidth, drawableHeight);
  s.gl.DepthMask(GL_TRUE);
  // A software rasteriser clears a whole target almost for free but a scissored part pixel by
  // pixel: when the device's screen fills the window and the first camera clears all of it, one
  // whole clear in that camera's colour does the work of three.
  const bool fills = s.originX == 0 && s.originY == 0 && width == drawableWidth && height == drawableHeight;
  const CameraPass* first = frame.passCount > 0 ? &frame.passes[0] : nullptr;
  const bool firstClearsAll = first && first->camera.clearColor && first->camera.viewport.x <= 0 &&
                              first->camera.viewport.y <= 0 && first->camera.viewport.w >= 1 &&
                              first->camera.viewport.h >= 1;
  s.skipFirstClear = false;
  if (fills) {
    const Color c = firstClearsAll ? first->camera.background : frame.clear;
    s.gl.ClearColor(c.r, c.g, c.b, 1.0f);
    s.gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    s.skipFirstClear = firstClearsAll;
    if (width <= 0 || height <= 0) return;
  } else {
    // Bars round the device's screen when the window has other proportions.
    s.gl.ClearColor(0, 0, 0, 1);
    s.gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (width <= 0 || height <= 0) return;
    s.gl.Enable(GL_SCISSOR_TEST);
    s.gl.Scissor(s.originX, s.originY, width, height);
    s.gl.ClearColor(frame.clear.r, frame.clear.g, frame.clear.b, 1.0f);
    s.gl.Clear(GL_COLOR_BUFFER_BIT);
    s.gl.Disable(GL_SCISSOR_TEST);
  }
  s.sceneBottom = s.originY;
  s.sceneTop = s.originY + height;
  if (frame.hasUi && frame.height > 0) {
    const CoveredBands bands = OpaqueBands(frame.ui.vertices, frame.ui.vertexCount, static_cast<float>(frame.width),
                                           static_cast<float>(frame.height));
    // Rows wholly inside a band, in drawable pixels; a row the band's edge cuts is drawn.
    const float scale = static_cast<float>(height) / static_cast<float>(frame.height);
    s.sceneBottom += static_cast<GLint>(std::floor(bands.bottom * scale));
    s.sceneTop -= static_cast<GLint>(std::floor(bands.top * scale));
  }
  for (size_t i = 0; i < frame.passCount; ++i) {
    const CameraView& c = frame.passes[i].camera;
    if (!c.toPicture && !c.overInterface) {
      const bool cleared = i == 0 && s.skipFirstClear;
      s.DrawPass(frame.passes[i], i, frame, width, height, {!cleared, cleared, true});
    }
  }
  s.DrawUi(frame, width, height);
  for (size_t i = 0; i < frame.passCount; ++i)
    if (frame.passes[i].camera.overInterface && !frame.passes[i].camera.toPicture)
      s.DrawPass(frame.passes[i], i, frame, width, height, {true, false, false});
  s.gl.BindVertexArray(0);
}

// Works on the back buffer, so it belongs between Draw and Present: after a swap its contents are
// undefined. Returns false, with the outputs untouched, if the window is closed or nothing has
// been drawn.
bool GlBackend::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
  State& s = *state_;
  if (!s.window->isOpen() || s.lastWidth <= 0 || s.lastHeight <= 0) return false;
  width = s.lastWidth;
  height = s.lastHeight;
  const size_t row = static_cast<size_t>(width) * 4;
  rgba.resize(row * static_cast<size_t>(height));
  // Rows are packed tightly, matching the width * 4 bytes used for `row`.
  s.gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  s.gl.ReadBuffer(GL_BACK);
  // Reads only the device's screen, leaving out the bars round it.
  s.gl.ReadPixels(s.originX, s.originY, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // GL reads bottom row first; pictures are stored top row first, opaque.
  for (int y = 0; y < height / 2; ++y) {
    // Swaps rows from the outside in. With 5 rows, 0 trades with 4 and 1 with 3, while the middle
    // row stays.
    uint8_t* a = rgba.data() + static_cast<size_t>(y) * row;
    uint8_t* b = rgba.data() + static_cast<size_t>(height - 1 - y) * row;
    std::swap_ranges(a, a + row, b);
  }
  // Blending leaves arbitrary alpha in the back buffer, so it is overwritten with full opacity.
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return true;
}

// Shows what Draw left in the back buffer.
void GlBackend::Present() { state_->window->Swap(); }

bool GlBackend::draws() const { return !state_->window->lost(); }

}  // namespace engine
