/*
 * Expands the shared function list into one lookup per entry, storing each pointer and stopping at
 * the first that comes back null.
 */
#include "engine/render/gl_api.h"

namespace engine::gl {

const char* Api::Load(void* (*lookup)(const char*, const void*), const void* context) {
#define TRAPFALL_GL_LOAD(type, name)                                              \
  name = reinterpret_cast<type>(lookup("gl" #name, context));                     \
  if (!name) return "gl" #name;
  TRAPFALL_GL_FUNCTIONS(TRAPFALL_GL_LOAD)
#undef TRAPFALL_GL_LOAD
  return nullptr;
}

}  // namespace engine::gl
