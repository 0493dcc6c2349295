// The remote configuration as fetched, or as the snapshot the last launch left, and every typed
// read of its values.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/platform/log.h"
#include "sdk/RemoteConfig/QuarnRemoteConfig.h"
#include "sdk/RemoteConfig/RemoteParameters.h"

using namespace Tandrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static engine::LogSink quiet(false);
  quiet.SetCaptureLimit(0);
  engine::LogSink::SetCurrent(&quiet);
  const std::string input(reinterpret_cast<const char*>(data), size);

  // The snapshot: what reads back writes back the same.
  try {
    RemoteParameters parameters = RemoteParameters::FromJson(input);
    RemoteParameters again = RemoteParameters::FromJson(parameters.ToJson());
    if (again.tag != parameters.tag || again.remoteParams.size() != parameters.remoteParams.size()) __builtin_trap();
  } catch (const std::exception&) {
    // refused text: the caller logs it and keeps what it had
  }

  // The store and its typed getters over whatever it now holds.
  QuarnRemoteConfig& store = QuarnRemoteConfig::Instance();
  store.Initialize(input);
  for (const auto& [key, value] : store.variables()) {
    (void)store.Get(key, "");
    (void)store.GetBool(key, false);
    (void)store.GetInt(key, 0);
    (void)store.GetLong(key, 0);
    (void)store.GetFloat(key, 0.0f);
    (void)store.GetDouble(key, 0.0);
  }
  // The value forms on their own.
  (void)RemoteText::ParseBool(input);
  (void)RemoteText::ParseInt(input);
  (void)RemoteText::ParseNumber(input);
  return 0;
}
