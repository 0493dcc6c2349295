/*
 * Loads libcurl at run time and hands out one shared table of its functions. The first Open runs
 * Load, which looks up each function by name and then starts the library; later calls reuse that
 * outcome, whether it succeeded or failed.
 */
#include "services/http/curl_library.h"

#include "engine/platform/shared_library.h"

namespace services {
namespace {

using engine::SharedLibrary;

// The run-time package's name for the library (libcurl 7 and 8 keep this ABI).
constexpr const char* kSoname = "libcurl.so.4";

struct Loaded {
  CurlLibrary functions;
  bool ok = false;
  std::string error;
};

Loaded Load() {
  Loaded l;
  SharedLibrary library(kSoname);
  CurlLibrary& f = l.functions;
  library.Find(f.global_init, "curl_global_init")
      .Find(f.easy_init, "curl_easy_init")
      .Find(f.easy_cleanup, "curl_easy_cleanup")
      .Find(f.easy_reset, "curl_easy_reset")
      .Find(f.easy_setopt, "curl_easy_setopt")
      .Find(f.easy_getinfo, "curl_easy_getinfo")
      .Find(f.easy_strerror, "curl_easy_strerror")
      .Find(f.slist_append, "curl_slist_append")
      .Find(f.slist_free_all, "curl_slist_free_all")
      .Find(f.multi_init, "curl_multi_init")
      .Find(f.multi_cleanup, "curl_multi_cleanup")
      .Find(f.multi_add_handle, "curl_multi_add_handle")
      .Find(f.multi_remove_handle, "curl_multi_remove_handle")
      .Find(f.multi_perform, "curl_multi_perform")
      .Find(f.multi_poll, "curl_multi_poll")
      .Find(f.multi_info_read, "curl_multi_info_read")
      .Find(f.multi_strerror, "curl_multi_strerror");
  l.ok = library.ok();
  l.error = library.error();
  // The check of `ok` comes first because global_init is null when the lookup failed. Global
  // start-up has to precede any easy or multi handle.
  if (l.ok && f.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    l.ok = false;
    l.error = "libcurl could not start";
  }
  return l;
}

}  // namespace

const CurlLibrary* CurlLibrary::Open(std::string* error) {
  // A function-local static is initialised once, even when threads race to it. `error` is left
  // untouched on success.
  static const Loaded loaded = Load();
  if (!loaded.ok && error) *error = loaded.error;
  return loaded.ok ? &loaded.functions : nullptr;
}

}  // namespace services
