#include "engine/render/gl_backend.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "engine/platform/log.h"
#include "engine/render/gl_api.h"
#include "engine/window/window.h"

namespace engine {
namespace {

static_assert(sizeof(MeshInstance) == 24 * sizeof(float), "instances are uploaded as they are");
static_assert(sizeof(EffectVertex) == 9 * sizeof(float), "effect vertices are uploaded as they are");
static_assert(sizeof(UiVertex) == 9 * sizeof(float), "interface vertices are uploaded as they are");

const char* kLitVertex = R"(#version 330 core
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
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vNormal = transpose(inverse(mat3(model))) * aNormal;
  vColor = iColor;
  vEmission = iEmission.rgb;
  gl_Position = uViewProjection * (model * vec4(aPosition, 1.0));
}
)";

const char* kLitFragment = R"(#version 330 core
in vec3 vNormal;
in vec4 vColor;
in vec3 vEmission;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec4 oColor;
void main() {
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  float diffuse = max(dot(n, -uLightDirection), 0.0);
  oColor = vec4(vColor.rgb * (uAmbient + uLightColor * diffuse) + vEmission, vColor.a);
}
)";

const char* kEffectVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUv;
uniform mat4 uViewProjection;
out vec4 vColor;
out vec2 vUv;
void main() {
  vColor = aColor;
  vUv = aUv;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

const char* kEffectFragment = R"(#version 330 core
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

const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aTextured;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
out float vTextured;
void main() {
  vUv = aUv;
  vColor = aColor;
  vTextured = aTextured;
  gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

const char* kUiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in float vTextured;
uniform sampler2D uAtlas;
out vec4 oColor;
void main() {
  vec4 c = vColor;
  if (vTextured > 0.5) c.a *= texture(uAtlas, vUv).r;
  if (c.a <= 0.004) discard;
  oColor = c;
}
)";

struct Program {
  GLuint id = 0;
  GLint viewProjection = -1;
};

struct PrimitiveBuffers {
  GLuint vao = 0, vertices = 0, indices = 0;
  GLsizei indexCount = 0;
};

}  // namespace

struct GlBackend::State {
  std::shared_ptr<Window> window;
  gl::Api gl;
  Program lit, effect, ui;
  GLint lightDirection = -1, lightColor = -1, ambient = -1, atlasSampler = -1;
  std::array<PrimitiveBuffers, kPrimitiveCount> primitives{};
  GLuint instances = 0;
  GLuint effectVao = 0, effectBuffer = 0;
  GLuint uiVao = 0, uiBuffer = 0;
  GLuint atlas = 0;
  uint64_t atlasVersion = 0;
  bool atlasLoaded = false;
  int lastWidth = 0, lastHeight = 0;  // of the device's screen in the drawable
  int originX = 0, originY = 0;       // its bottom-left corner there
  std::vector<MeshInstance> run;  // one run of transparent meshes of a kind

  std::string Compile(GLuint& program, const char* vertexSource, const char* fragmentSource);
  void Setup();
  void Teardown();
  void DrawPass(const CameraPass& pass, const FrameData& frame, int width, int height);
  void DrawInstances(PrimitiveType type, const MeshInstance* instances, size_t count);
  void DrawUi(const FrameData& frame, int width, int height);
};

std::string GlBackend::State::Compile(GLuint& program, const char* vertexSource, const char* fragmentSource) {
  auto stage = [&](GLenum kind, const char* source, std::string& error) -> GLuint {
    GLuint s = gl.CreateShader(kind);
    gl.ShaderSource(s, 1, &source, nullptr);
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
  lit.viewProjection = gl.GetUniformLocation(lit.id, "uViewProjection");
  lightDirection = gl.GetUniformLocation(lit.id, "uLightDirection");
  lightColor = gl.GetUniformLocation(lit.id, "uLightColor");
  ambient = gl.GetUniformLocation(lit.id, "uAmbient");
  effect.viewProjection = gl.GetUniformLocation(effect.id, "uViewProjection");
  ui.viewProjection = gl.GetUniformLocation(ui.id, "uProjection");
  atlasSampler = gl.GetUniformLocation(ui.id, "uAtlas");

  gl.GenBuffers(1, &instances);
  for (int i = 0; i < kPrimitiveCount; ++i) {
    const Mesh& mesh = PrimitiveMesh(static_cast<PrimitiveType>(i));
    PrimitiveBuffers& p = primitives[static_cast<size_t>(i)];
    gl.GenVertexArrays(1, &p.vao);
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
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, p.indices);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint16_t)),
                  mesh.indices.data(), GL_STATIC_DRAW);
    p.indexCount = static_cast<GLsizei>(mesh.indices.size());
    gl.BindBuffer(GL_ARRAY_BUFFER, instances);
    for (GLuint a = 0; a < 6; ++a) {
      gl.EnableVertexAttribArray(2 + a);
      gl.VertexAttribPointer(2 + a, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                             reinterpret_cast<void*>(static_cast<uintptr_t>(a * 4 * sizeof(float))));
      gl.VertexAttribDivisor(2 + a, 1);
    }
  }

  gl.GenVertexArrays(1, &effectVao);
  gl.BindVertexArray(effectVao);
  gl.GenBuffers(1, &effectBuffer);
  gl.BindBuffer(GL_ARRAY_BUFFER, effectBuffer);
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
  gl.BindVertexArray(0);

  gl.GenTextures(1, &atlas);
  gl.BindTexture(GL_TEXTURE_2D, atlas);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Clockwise triangles face out (see primitives.h); both sides are drawn and lit.
  gl.FrontFace(GL_CW);
  gl.DepthFunc(GL_LEQUAL);
}

void GlBackend::State::Teardown() {
  if (!window || !window->isOpen()) return;
  window->MakeCurrent();
  for (auto& p : primitives) {
    gl.DeleteVertexArrays(1, &p.vao);
    gl.DeleteBuffers(1, &p.vertices);
    gl.DeleteBuffers(1, &p.indices);
  }
  GLuint buffers[] = {instances, effectBuffer, uiBuffer};
  gl.DeleteBuffers(3, buffers);
  GLuint arrays[] = {effectVao, uiVao};
  gl.DeleteVertexArrays(2, arrays);
  gl.DeleteTextures(1, &atlas);
  for (GLuint p : {lit.id, effect.id, ui.id})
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
  for (auto [program, vs, fs] : {std::tuple{&state->lit, kLitVertex, kLitFragment},
                                 std::tuple{&state->effect, kEffectVertex, kEffectFragment},
                                 std::tuple{&state->ui, kUiVertex, kUiFragment}}) {
    std::string error = state->Compile(program->id, vs, fs);
    if (!error.empty()) {
      LogWarning("Graphics: a shader failed to build (" + error + "); running headless");
      state->Teardown();
      return nullptr;
    }
  }
  state->Setup();
  const char* version = reinterpret_cast<const char*>(state->gl.GetString(GL_VERSION));
  const char* renderer = reinterpret_cast<const char*>(state->gl.GetString(GL_RENDERER));
  LogInfo(std::string("Graphics: OpenGL ") + (version ? version : "?") + " on " + (renderer ? renderer : "?"));
  return std::unique_ptr<GlBackend>(new GlBackend(std::move(state)));
}

GlBackend::GlBackend(std::unique_ptr<State> state) : state_(std::move(state)) {}

GlBackend::~GlBackend() { state_->Teardown(); }

void GlBackend::State::DrawInstances(PrimitiveType type, const MeshInstance* list, size_t count) {
  if (count == 0) return;
  const PrimitiveBuffers& p = primitives[static_cast<size_t>(type)];
  gl.BindBuffer(GL_ARRAY_BUFFER, instances);
  // A fresh store each time: the driver need not wait for the previous draw.
  gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(MeshInstance)), list, GL_STREAM_DRAW);
  gl.BindVertexArray(p.vao);
  gl.DrawElementsInstanced(GL_TRIANGLES, p.indexCount, GL_UNSIGNED_SHORT, nullptr, static_cast<GLsizei>(count));
}

void GlBackend::State::DrawPass(const CameraPass& pass, const FrameData& frame, int width, int height) {
  const Rect& v = pass.camera.viewport;
  const GLint x = originX + static_cast<GLint>(v.x * static_cast<float>(width) + 0.5f);
  const GLint y = originY + static_cast<GLint>(v.y * static_cast<float>(height) + 0.5f);
  const GLsizei w = static_cast<GLsizei>(v.w * static_cast<float>(width) + 0.5f);
  const GLsizei h = static_cast<GLsizei>(v.h * static_cast<float>(height) + 0.5f);
  if (w <= 0 || h <= 0) return;
  gl.Viewport(x, y, w, h);
  gl.Enable(GL_SCISSOR_TEST);
  gl.Scissor(x, y, w, h);
  gl.DepthMask(GL_TRUE);
  if (pass.camera.clearColor) {
    const Color& c = pass.camera.background;
    gl.ClearColor(c.r, c.g, c.b, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else if (pass.camera.clearDepth) {
    gl.Clear(GL_DEPTH_BUFFER_BIT);
  }
  gl.Disable(GL_SCISSOR_TEST);

  const Mat4 viewProjection = pass.camera.projection * pass.camera.view;
  gl.Enable(GL_DEPTH_TEST);
  gl.Disable(GL_BLEND);
  gl.UseProgram(lit.id);
  gl.UniformMatrix4fv(lit.viewProjection, 1, GL_FALSE, viewProjection.m);
  Vec3 d = frame.lighting.direction.Normalized();
  gl.Uniform3f(lightDirection, d.x, d.y, d.z);
  gl.Uniform3f(lightColor, frame.lighting.color.r, frame.lighting.color.g, frame.lighting.color.b);
  gl.Uniform3f(ambient, frame.lighting.ambient.r, frame.lighting.ambient.g, frame.lighting.ambient.b);
  for (int i = 0; i < kPrimitiveCount; ++i) {
    const auto& list = pass.opaque[static_cast<size_t>(i)];
    DrawInstances(static_cast<PrimitiveType>(i), list.data(), list.size());
  }

  gl.Enable(GL_BLEND);
  gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  gl.DepthMask(GL_FALSE);
  // Far to near; runs of one kind share a draw. Only front faces, or a shape's own back would
  // blend over its front.
  gl.Enable(GL_CULL_FACE);
  gl.CullFace(GL_BACK);
  for (size_t i = 0; i < pass.transparent.size();) {
    PrimitiveType type = pass.transparent[i].type;
    run.clear();
    while (i < pass.transparent.size() && pass.transparent[i].type == type) run.push_back(pass.transparent[i++].instance);
    DrawInstances(type, run.data(), run.size());
  }
  gl.Disable(GL_CULL_FACE);

  if (!pass.effects.empty()) {
    gl.UseProgram(effect.id);
    gl.UniformMatrix4fv(effect.viewProjection, 1, GL_FALSE, viewProjection.m);
    gl.BindVertexArray(effectVao);
    gl.BindBuffer(GL_ARRAY_BUFFER, effectBuffer);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(pass.effects.size() * sizeof(EffectVertex)),
                  pass.effects.data(), GL_STREAM_DRAW);
    gl.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(pass.effects.size()));
  }
  gl.DepthMask(GL_TRUE);
}

void GlBackend::State::DrawUi(const FrameData& frame, int width, int height) {
  if (!frame.hasUi) return;
  const UiFrame& ui = frame.ui;
  gl.Viewport(originX, originY, width, height);
  gl.Disable(GL_DEPTH_TEST);
  gl.Enable(GL_BLEND);
  gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  gl.UseProgram(this->ui.id);
  const Mat4 projection =
      Mat4::OrthographicOffCenter(0, static_cast<float>(frame.width), 0, static_cast<float>(frame.height), -1, 1);
  gl.UniformMatrix4fv(this->ui.viewProjection, 1, GL_FALSE, projection.m);
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, atlas);
  gl.Uniform1i(atlasSampler, 0);
  if (ui.atlas && ui.atlasWidth > 0 && ui.atlasHeight > 0 && (!atlasLoaded || ui.atlasVersion != atlasVersion)) {
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_R8, ui.atlasWidth, ui.atlasHeight, 0, GL_RED, GL_UNSIGNED_BYTE, ui.atlas);
    atlasVersion = ui.atlasVersion;
    atlasLoaded = true;
  }
  gl.BindVertexArray(uiVao);
  gl.BindBuffer(GL_ARRAY_BUFFER, uiBuffer);
  gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ui.vertexCount * sizeof(UiVertex)), ui.vertices,
                GL_STREAM_DRAW);
  gl.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(ui.vertexCount));
}

void GlBackend::Draw(const FrameData& frame) {
  State& s = *state_;
  if (!s.window->isOpen()) return;
  s.window->MakeCurrent();
  // Bars round the device's screen when the window has other proportions.
  s.gl.Disable(GL_SCISSOR_TEST);
  s.gl.Viewport(0, 0, s.window->drawableWidth(), s.window->drawableHeight());
  s.gl.DepthMask(GL_TRUE);
  s.gl.ClearColor(0, 0, 0, 1);
  s.gl.ClearDepth(1.0);
  s.gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const Rect area = s.window->ContentRect();
  s.originX = static_cast<int>(area.x);
  s.originY = static_cast<int>(area.y);
  const int width = static_cast<int>(area.w + 0.5f), height = static_cast<int>(area.h + 0.5f);
  s.lastWidth = width;
  s.lastHeight = height;
  if (width <= 0 || height <= 0) return;
  s.gl.Enable(GL_SCISSOR_TEST);
  s.gl.Scissor(s.originX, s.originY, width, height);
  s.gl.ClearColor(frame.clear.r, frame.clear.g, frame.clear.b, 1.0f);
  s.gl.Clear(GL_COLOR_BUFFER_BIT);
  s.gl.Disable(GL_SCISSOR_TEST);
  for (size_t i = 0; i < frame.passCount; ++i) s.DrawPass(frame.passes[i], frame, width, height);
  s.DrawUi(frame, width, height);
  s.gl.BindVertexArray(0);
}

bool GlBackend::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
  State& s = *state_;
  if (!s.window->isOpen() || s.lastWidth <= 0 || s.lastHeight <= 0) return false;
  width = s.lastWidth;
  height = s.lastHeight;
  const size_t row = static_cast<size_t>(width) * 4;
  rgba.resize(row * static_cast<size_t>(height));
  s.gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  s.gl.ReadBuffer(GL_BACK);
  s.gl.ReadPixels(s.originX, s.originY, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // GL reads bottom row first; pictures are stored top row first, opaque.
  for (int y = 0; y < height / 2; ++y) {
    uint8_t* a = rgba.data() + static_cast<size_t>(y) * row;
    uint8_t* b = rgba.data() + static_cast<size_t>(height - 1 - y) * row;
    std::swap_ranges(a, a + row, b);
  }
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return true;
}

void GlBackend::Present() { state_->window->Swap(); }

bool GlBackend::draws() const { return !state_->window->lost(); }

}  // namespace engine
