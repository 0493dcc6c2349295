// The saved game file "GameData.json" as the game reads it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/platform/log.h"
#include "framework/Scripts/JsonHelper.h"
#include "game/Scripts/Obstacle/ObstacleData.h"

using Tandrel::JsonHelper;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string error;
  std::optional<std::vector<GameData>> list = JsonHelper::FromJson<GameData>(input, &error);
  if (!list) {
    if (error.empty()) __builtin_trap();  // a refusal says why
    return 0;
  }
  // What the game keeps of a read record holds no absurd value and survives a second look.
  static engine::LogSink quiet(false);
  engine::LogSink::SetCurrent(&quiet);
  quiet.SetCaptureLimit(0);
  for (GameData& record : *list) {
    engine::CappedLog log(engine::LogLevel::Error);
    DropAbsurdRecords(record, log);
    if (DropAbsurdRecords(record, log) != 0) __builtin_trap();
    for (const ObstacleData& trap : record.obstacleDatas)
      if (trap.obstacleLevel < 0) __builtin_trap();
  }
  // Whatever reads back writes back the same, plain or ASCII-only.
  for (bool ascii : {false, true}) {
    std::string again = JsonHelper::ToJson(*list, true, ascii);
    if (JsonHelper::FromJson<GameData>(again) != list) __builtin_trap();
  }
  return 0;
}
