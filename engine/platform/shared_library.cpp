#include "engine/platform/shared_library.h"

#include <dlfcn.h>

namespace engine {

// Calls between the library and its own dependencies are bound when first made, as for the libraries
// the game links: the network library brings some thirty, and binding all their calls at once took
// about a millisecond of start-up. Every function the game calls is looked up when the library opens.
SharedLibrary::SharedLibrary(const char* soname) : soname_(soname), handle_(dlopen(soname, RTLD_LAZY | RTLD_LOCAL)) {
  if (handle_) return;
  const char* why = dlerror();
  error_ = why ? why : std::string(soname) + " cannot be opened";
}

void* SharedLibrary::Symbol(const char* name) {
  if (!handle_) return nullptr;
  void* symbol = dlsym(handle_, name);
  if (!symbol && error_.empty()) error_ = std::string(soname_) + " has no " + name;
  return symbol;
}

void* SharedLibrary::OptionalSymbol(const char* name) { return dlsym(handle_, name); }

}  // namespace engine
