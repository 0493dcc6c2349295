#include "services/http/curl_library.h"

#include <dlfcn.h>

namespace services {
namespace {

// The run-time package's name for the library (libcurl 7 and 8 keep this ABI).
constexpr const char* kSoname = "libcurl.so.4";

struct Loaded {
  CurlLibrary functions;
  bool ok = false;
  std::string error;
};

template <typename F>
bool Find(void* handle, F& out, const char* name, std::string& error) {
  out = reinterpret_cast<F>(dlsym(handle, name));
  if (!out && error.empty()) error = std::string(kSoname) + " has no " + name;
  return out != nullptr;
}

Loaded Load() {
  Loaded l;
  // Kept open for the life of the process: its handles live as long as the clients that made them.
  void* handle = dlopen(kSoname, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    l.error = why ? why : std::string(kSoname) + " cannot be opened";
    return l;
  }
  CurlLibrary& f = l.functions;
  std::string& e = l.error;
  bool ok = Find(handle, f.global_init, "curl_global_init", e);
  ok &= Find(handle, f.easy_init, "curl_easy_init", e);
  ok &= Find(handle, f.easy_cleanup, "curl_easy_cleanup", e);
  ok &= Find(handle, f.easy_reset, "curl_easy_reset", e);
  ok &= Find(handle, f.easy_setopt, "curl_easy_setopt", e);
  ok &= Find(handle, f.easy_getinfo, "curl_easy_getinfo", e);
  ok &= Find(handle, f.easy_strerror, "curl_easy_strerror", e);
  ok &= Find(handle, f.slist_append, "curl_slist_append", e);
  ok &= Find(handle, f.slist_free_all, "curl_slist_free_all", e);
  ok &= Find(handle, f.multi_init, "curl_multi_init", e);
  ok &= Find(handle, f.multi_cleanup, "curl_multi_cleanup", e);
  ok &= Find(handle, f.multi_add_handle, "curl_multi_add_handle", e);
  ok &= Find(handle, f.multi_remove_handle, "curl_multi_remove_handle", e);
  ok &= Find(handle, f.multi_perform, "curl_multi_perform", e);
  ok &= Find(handle, f.multi_poll, "curl_multi_poll", e);
  ok &= Find(handle, f.multi_info_read, "curl_multi_info_read", e);
  ok &= Find(handle, f.multi_strerror, "curl_multi_strerror", e);
  if (ok && f.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    e = "libcurl could not start";
    ok = false;
  }
  l.ok = ok;
  return l;
}

}  // namespace

const CurlLibrary* CurlLibrary::Open(std::string* error) {
  static const Loaded loaded = Load();
  if (!loaded.ok && error) *error = loaded.error;
  return loaded.ok ? &loaded.functions : nullptr;
}

}  // namespace services
