/*
 * Keeps the renderer's OpenGL entry points in one table, generated from a single list of pointer
 * types and names. GlBackend::Create makes the window's context current, then calls Load with a
 * lookup that forwards each name to the window; only after that may the pointers be called. The
 * backend's state owns the table and makes its GL calls through it, from compiling shaders to
 * reading pixels back. When Load reports a missing function, Create logs its name and returns no
 * backend, and the game runs headless.
 */
#pragma once
// The OpenGL functions the renderer calls, loaded through the window's context. The renderer is
// compiled against the OpenGL ES 3.0 header, so a function or enum that a phone lacks does not
// build; desktop OpenGL 3.3 core has each of them with the same signature and value, so one set
// of pointers serves both kinds of context. Internal to engine/render.
#include <GLES3/gl3.h>

namespace engine::gl {

// The list is a macro that takes another macro, X, and applies it to each pair of pointer type and
// name, so that code generated from it cannot drift apart from the list. To add a function, add
// one line with its type from the GLES header and its name without the gl prefix; each line but
// the last needs its trailing backslash. An entry is a requirement, not an option: a context that
// lacks it makes Create give up on drawing altogether, even if the function would rarely be
// called.
#define TRAPFALL_GL_FUNCTIONS(X)                                 \
  X(PFNGLGETSTRINGPROC, GetString)                               \
  X(PFNGLGETERRORPROC, GetError)                                 \
  X(PFNGLENABLEPROC, Enable)                                     \
  X(PFNGLDISABLEPROC, Disable)                                   \
  X(PFNGLCLEARPROC, Clear)                                       \
  X(PFNGLCLEARCOLORPROC, ClearColor)                             \
  X(PFNGLDEPTHFUNCPROC, DepthFunc)                               \
  X(PFNGLDEPTHMASKPROC, DepthMask)                               \
  X(PFNGLBLENDFUNCPROC, BlendFunc)                               \
  X(PFNGLFRONTFACEPROC, FrontFace)                               \
  X(PFNGLCULLFACEPROC, CullFace)                                 \
  X(PFNGLVIEWPORTPROC, Viewport)                                 \
  X(PFNGLSCISSORPROC, Scissor)                                   \
  X(PFNGLPIXELSTOREIPROC, PixelStorei)                           \
  X(PFNGLREADBUFFERPROC, ReadBuffer)                             \
  X(PFNGLREADPIXELSPROC, ReadPixels)                             \
  X(PFNGLFINISHPROC, Finish)                                     \
  X(PFNGLCREATESHADERPROC, CreateShader)                         \
  X(PFNGLSHADERSOURCEPROC, ShaderSource)                         \
  X(PFNGLCOMPILESHADERPROC, CompileShader)                       \
  X(PFNGLGETSHADERIVPROC, GetShaderiv)                           \
  X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                 \
  X(PFNGLDELETESHADERPROC, DeleteShader)                         \
  X(PFNGLCREATEPROGRAMPROC, CreateProgram)                       \
  X(PFNGLATTACHSHADERPROC, AttachShader)                         \
  X(PFNGLLINKPROGRAMPROC, LinkProgram)                           \
  X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                         \
  X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)               \
  X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                       \
  X(PFNGLUSEPROGRAMPROC, UseProgram)                             \
  X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)             \
  X(PFNGLUNIFORM1IPROC, Uniform1i)                               \
  X(PFNGLUNIFORM3FPROC, Uniform3f)                               \
  X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                 \
  X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                   \
  X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                   \
  X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)             \
  X(PFNGLGENBUFFERSPROC, GenBuffers)                             \
  X(PFNGLBINDBUFFERPROC, BindBuffer)                             \
  X(PFNGLBUFFERDATAPROC, BufferData)                             \
  X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                       \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)   \
  X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, DisableVertexAttribArray) \
  X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)           \
  X(PFNGLVERTEXATTRIBDIVISORPROC, VertexAttribDivisor)           \
  X(PFNGLDRAWARRAYSPROC, DrawArrays)                             \
  X(PFNGLDRAWELEMENTSINSTANCEDPROC, DrawElementsInstanced)       \
  X(PFNGLGENTEXTURESPROC, GenTextures)                           \
  X(PFNGLBINDTEXTUREPROC, BindTexture)                           \
  X(PFNGLTEXIMAGE2DPROC, TexImage2D)                             \
  X(PFNGLTEXPARAMETERIPROC, TexParameteri)                       \
  X(PFNGLDELETETEXTURESPROC, DeleteTextures)                     \
  X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                       \
  X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                   \
  X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                   \
  X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)         \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)     \
  X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)             \
  X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                 \
  X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                 \
  X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)           \
  X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)   \
  X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)

// A plain table of pointers with no link to the context they came from. A new one holds only
// nulls, so calling through it before Load has succeeded is undefined behaviour. The lookup is a
// bare function pointer with a separate context argument, which is why Create can pass a lambda
// without captures and hand it the window as that argument.
struct Api {
#define TRAPFALL_GL_MEMBER(type, name) type name = nullptr;
  // Expands to one member per entry: X(PFNGLCLEARPROC, Clear) becomes "PFNGLCLEARPROC Clear =
  // nullptr;", called as gl.Clear(...). The semicolon comes from the member macro, so the list
  // itself has no separators.
  TRAPFALL_GL_FUNCTIONS(TRAPFALL_GL_MEMBER)
#undef TRAPFALL_GL_MEMBER

  // Fills every pointer through `lookup`; the name of the first one missing, or null when all are there.
  const char* Load(void* (*lookup)(const char* name, const void* context), const void* context);
};

}  // namespace engine::gl
