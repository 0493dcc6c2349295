// The preferences store: a damaged file, or a sound file holding any values, read and played on.
#include <fuzzer/FuzzedDataProvider.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/platform/log.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/Managers/LevelManager.h"
#include "framework/Scripts/PrefManager.h"
#include "framework/Scripts/QuarnUtil.h"

using Tandrel::PrefManager;

namespace {

namespace fs = std::filesystem;

// Keys for the generated rows to draw from. Random strings would almost never hit a key that
// PrefManager reads, so WriteRows takes about half of its keys from here.
const char* const kKeys[] = {Tandrel::QuarnUtil::PKEY_LEVEL,     Tandrel::QuarnUtil::PKEY_MONEY,
                             PrefManager::PKEY_DIAMOND,          PrefManager::AD_TICKET_PKEY,
                             PrefManager::HAS_TUTORIAL_PKEY,     PrefManager::CURRENT_TUTORIAL_INDEX_PKEY,
                             PrefManager::PKEY_SOUND_FX_VOLUME,  PrefManager::PKEY_SOUND_FX_STATE,
                             PrefManager::CROSS_PROMO_CANCEL_COUNTER, "Music_state", "music_volume"};

// One world serves the whole process: it is built on the first call and deliberately never
// deleted. The process id in the folder name keeps fuzzers running side by side out of each
// other's store.
engine::World& TheWorld() {
  static engine::World* world = [] {
    fs::path root = fs::temp_directory_path() / ("trapfall-fuzz-prefs-" + std::to_string(::getpid()));
    fs::create_directories(root);
    engine::WorldConfig config;
    config.dataDir = root;
    auto* w = new engine::World(config);
    w->log().SetCaptureLimit(0);
    return w;
  }();
  return *world;
}

// A sound store holding rows of any type and storage.
void WriteRows(const fs::path& file, FuzzedDataProvider& in) {
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
    // SQLite usually hands back a connection even when opening fails, so it has to be closed here
    // too; closing null is harmless.
    sqlite3_close(db);
    return;
  }
  // The value column has no declared type, so SQLite stores integers, doubles, text and blobs as
  // bound instead of converting them.
  sqlite3_exec(db,
               "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID;"
               "PRAGMA user_version = 1;",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  // With OR REPLACE a repeated key overwrites the earlier row instead of failing on the primary
  // key.
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs VALUES(?1, ?2, ?3)", -1, &insert, nullptr);
  for (int rows = in.ConsumeIntegralInRange(0, 12); rows > 0 && in.remaining_bytes() > 0; --rows) {
    std::string key = in.ConsumeBool() ? kKeys[in.ConsumeIntegralInRange<size_t>(0, std::size(kKeys) - 1)]
                                       : in.ConsumeRandomLengthString(16);
    // SQLITE_TRANSIENT makes SQLite take its own copy of the bytes. The explicit length lets a key
    // contain NUL characters.
    sqlite3_bind_text(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    // The type tag is drawn separately from the storage class below, so a row may claim one type
    // and hold another, for example tag 1 beside a blob.
    sqlite3_bind_int(insert, 2, in.ConsumeIntegralInRange(-1, 3));
    switch (in.ConsumeIntegralInRange(0, 4)) {
      case 0: sqlite3_bind_int64(insert, 3, in.ConsumeIntegral<int64_t>()); break;
      case 1: sqlite3_bind_double(insert, 3, in.ConsumeFloatingPoint<double>()); break;
      case 2: {
        std::string text = in.ConsumeRandomLengthString(32);
        sqlite3_bind_text(insert, 3, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        break;
      }
      case 3: {
        std::vector<uint8_t> blob = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange(0, 16));
        sqlite3_bind_blob(insert, 3, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
        break;
      }
      default: sqlite3_bind_null(insert, 3); break;
    }
    sqlite3_step(insert);
    // A statement must be reset before it can be bound again, and a reset keeps the old bindings,
    // hence the separate clear.
    sqlite3_reset(insert);
    sqlite3_clear_bindings(insert);
  }
  // The statement goes before the connection: sqlite3_close refuses with SQLITE_BUSY while one is
  // outstanding, and the file would stay open when the store opens it next.
  sqlite3_finalize(insert);
  sqlite3_close(db);
}

// What a player does with whatever was stored.
void PlayOn(FuzzedDataProvider& in) {
  // Remembered so that the increment below can be checked: with INT_MAX stored, a plain +1 would
  // wrap to a negative level and spring the trap.
  const int level = PrefManager::GetLevel();
  (void)Tandrel::LevelManager::WrappedLevelNumber(level, in.ConsumeIntegralInRange(-2, 50));
  PrefManager::IncrementLevel();
  if (PrefManager::GetLevel() < level) __builtin_trap();  // never wraps round
  PrefManager::DecrementLevel();
  PrefManager::ChangeMoney(in.ConsumeIntegral<int>());
  PrefManager::ChangeDiamond(in.ConsumeIntegral<int>());
  const int tickets = PrefManager::AdvertisementTicket();
  PrefManager::SetAdvertisementTicket(in.ConsumeIntegralInRange(-2, 2) + (tickets > 0 ? tickets - 1 : 0));
  PrefManager::IncrementTutoIndex();
  PrefManager::CPActivationCountIncreased();
  PrefManager::CPCanceled();
  (void)PrefManager::IsTutorialPlayed();
  (void)PrefManager::IsSoundFXActive();
  PrefManager::SetSoundFXVolume(PrefManager::GetSoundFXVolume());
  PrefManager::SetMusicActive(!PrefManager::IsMusicActive());
}

}  // namespace

// Each input builds a store file, opens it, plays on it, commits and reopens it. The first bool
// picks raw bytes or a well-formed database with odd rows. A failure shows as a trap or a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::World& world = TheWorld();
  FuzzedDataProvider in(data, size);
  const fs::path folder = world.dataFolder().Root() / "case";
  std::error_code ec;
  // The folder is emptied so that nothing left by the previous input, side files included, affects
  // this one. The error_code overloads report failure without throwing.
  fs::remove_all(folder, ec);
  fs::create_directories(folder, ec);
  const fs::path file = folder / "prefs.sqlite";

  if (in.ConsumeBool()) {
    // Any bytes as the file: a damaged store is moved aside and a fresh one started.
    std::vector<uint8_t> bytes = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 8192));
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // Open reads the file.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
  } else {
    WriteRows(file, in);
  }
  world.prefs().Open(file);
  PlayOn(in);
  world.prefs().Commit();
  // What was committed reads back the same.
  const auto entries = world.prefs().Entries();
  // A store that is not persistent has no file to read back, so the check is skipped. The
  // comparison is on the number of entries.
  if (world.prefs().IsPersistent()) {
    world.prefs().Open(file);
    const auto again = world.prefs().Entries();
    if (again.size() != entries.size()) __builtin_trap();
  }
  Tandrel::ActionManager::ClearActionManagerData();
  return 0;
}
