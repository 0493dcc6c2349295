#pragma once
#include <concepts>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/Scripts/JsonHelper.h"
#include "framework/Scripts/ScriptableBase.h"

namespace engine {
class TextAsset;
}

namespace Tandrel {

// Lists of records as JSON files in the persistent data folder, and record lists shipped as text
// assets in the resources. A file holds {"name": [records...]}, pretty-printed, optionally scrambled.
//
//   dataManager->WriteJson(gameData);                        // "GameData.json", replaced
//   std::optional<std::vector<GameData>> saved = dataManager->ReadJson<GameData>();
//
// A file that exists but cannot be read back is a read error: none, a log line, and its content kept
// beside it as "<file>.corrupt-N" (the first free number). A file beyond the data folder's size limit
// is damaged too; it is moved aside unread, so the writer keeps within it: a text beyond it is written
// without line breaks and indents, and one that would still be beyond it is not written at all (the
// file keeps the last records that can be read back). Replacing a file is atomic: a killed game leaves
// the old or the new one.
class DataManager : public engine::CloneableAsset<DataManager, ScriptableBase> {
 public:
  // The default of PASSWORD; the asset's "PASSWORD" member sets it.
  static constexpr const char* kDefaultPassword = "Hulvemo";
  static constexpr const char* kExtension = ".json";
  // What the most recent read from the data folder found.
  enum class ReadStatus {
    Missing,        // no file
    Read,           // records, or an empty file
    Damaged,        // a read error; the content is kept as a numbered copy
    DamagedNoCopy,  // a read error, and no copy could be kept: the file must stay as it is
  };
  static constexpr const char* kResourcesRefused =
      "WriteJson function can not add a data to RESOURCES after build (Attention: writeToResources can not be true)!";

  // The scrambling password.
  std::string PASSWORD = kDefaultPassword;
  // Full path of the file used by the most recent operation.
  std::string dataPath;
  ReadStatus lastReadStatus = ReadStatus::Missing;

  void Initialize() override {}

  // Sets dataPath and tells whether the file exists.
  template <class T>
  bool HasJSONData(std::string_view fileName = {});

  // None for a missing or empty file or asset, and for a read error.
  template <class T>
  std::optional<std::vector<T>> ReadJson(bool readFromResources = false, bool decrypt = false,
                                         std::string_view fileName = {});
  template <class T>
  std::optional<std::vector<T>> ReadJson(const engine::TextAsset* jsonTextAsset, bool decrypt = false);
  // The first stored record equal to `data`, else T's default.
  template <std::equality_comparable T>
  T ReadJson(const T& data, bool readFromResources = false, bool decrypt = false, std::string_view fileName = {});

  // Replaces the file with the records, or appends them after the stored ones. False when nothing
  // was written (resources asked for, the disk refused, or stored records could not be kept).
  template <class T>
  bool WriteJson(const std::vector<T>& newData, bool append = false, bool writeToResources = false,
                 bool encrypt = false, std::string_view fileName = {});
  template <class T>
  bool WriteJson(const T& newData, bool append = false, bool writeToResources = false, bool encrypt = false,
                 std::string_view fileName = {});

  // Shifts every UTF-16 unit by the password's sum, then UTF-8 and Base64.
  std::string Encrypt(std::string_view text) const { return Scramble(text, PASSWORD); }
  // None for text that is not Base64 of UTF-8 (a read error, logged by the readers).
  std::optional<std::string> Decrypt(std::string_view text) const { return Unscramble(text, PASSWORD); }
  static std::string Scramble(std::string_view text, std::string_view password);
  static std::optional<std::string> Unscramble(std::string_view text, std::string_view password);

  // "<fileName>.json", or "<type name>.json" when fileName is empty.
  static std::string FileNameOf(std::string_view fileName, std::string_view typeName);

 private:
  // What a read found before parsing.
  struct Content {
    std::string text;
    std::string source;     // for messages
    std::string fileName;   // in the data folder; empty for resources
    bool failed = false;    // there was something, but it could not be read or unscrambled
    bool keptCopy = false;  // the unreadable content is safe beside the file
    bool tooBig = false;    // beyond the size limit: moved aside unread
  };

  Content ReadFolder(std::string_view fileName, std::string_view typeName, bool decrypt);
  Content ReadResources(std::string_view fileName, std::string_view typeName, bool decrypt);
  Content ReadAsset(const engine::TextAsset* asset, bool decrypt);
  void UnscrambleContent(Content& content);
  // Logs the reason and keeps a copy of a data-folder file beside it.
  void ReadFailed(Content& content, const std::string& reason);
  template <class T>
  std::optional<std::vector<T>> Parse(Content& content);

  void SetDataPath(const std::string& fileName);
  // Sets dataPath; refuses resources. False: stop.
  bool BeginWrite(const std::string& fileName, bool writeToResources);
  bool Exists(const std::string& fileName) const;
  // Writes `text` (pretty), or `compact()` when that is beyond the size limit the file is read with.
  bool WriteText(const std::string& fileName, std::string text, bool encrypt,
                 const std::function<std::string()>& compact);
  // Replaces the file with writeBuffer_.
  bool WriteBuffer(const std::string& fileName);
  static bool WithinSizeLimit(std::size_t bytes);
  static void ReportKeptOld(const std::string& fileName);

  // The file name and data folder that dataPath was made for, so that it is made once per file.
  std::string dataPathName_;
  std::string dataPathRoot_;
  std::string writeBuffer_;
};

// ---- implementation ----

template <class T>
bool DataManager::HasJSONData(std::string_view fileName) {
  std::string name = FileNameOf(fileName, RecordTypeName<T>());
  SetDataPath(name);
  return Exists(name);
}

template <class T>
std::optional<std::vector<T>> DataManager::Parse(Content& content) {
  if (content.failed || content.text.empty()) return std::nullopt;
  std::string reason;
  std::optional<std::vector<T>> list = JsonHelper::FromJson<T>(content.text, &reason);
  if (!list) ReadFailed(content, reason);
  else if (!content.fileName.empty()) lastReadStatus = ReadStatus::Read;
  return list;
}

template <class T>
std::optional<std::vector<T>> DataManager::ReadJson(bool readFromResources, bool decrypt, std::string_view fileName) {
  Content content = readFromResources ? ReadResources(fileName, RecordTypeName<T>(), decrypt)
                                      : ReadFolder(fileName, RecordTypeName<T>(), decrypt);
  return Parse<T>(content);
}

template <class T>
std::optional<std::vector<T>> DataManager::ReadJson(const engine::TextAsset* jsonTextAsset, bool decrypt) {
  Content content = ReadAsset(jsonTextAsset, decrypt);
  return Parse<T>(content);
}

template <std::equality_comparable T>
T DataManager::ReadJson(const T& data, bool readFromResources, bool decrypt, std::string_view fileName) {
  std::optional<std::vector<T>> list = ReadJson<T>(readFromResources, decrypt, fileName);
  if (list) {
    for (T& record : *list)
      if (record == data) return std::move(record);
  }
  return T{};
}

template <class T>
bool DataManager::WriteJson(const std::vector<T>& newData, bool append, bool writeToResources, bool encrypt,
                            std::string_view fileName) {
  std::string name = FileNameOf(fileName, RecordTypeName<T>());
  if (!BeginWrite(name, writeToResources)) return false;
  std::vector<T> records;
  if (append && Exists(name)) {
    Content old = ReadFolder(fileName, RecordTypeName<T>(), encrypt);
    std::optional<std::vector<T>> stored = Parse<T>(old);
    // Appending over records that could not be read would lose them unless they are kept aside.
    if (old.failed && !old.keptCopy) {
      ReportKeptOld(name);
      return false;
    }
    if (stored) records = std::move(*stored);
  }
  // One by one: a range insert of empty records (ShopData) sets off a false overflow warning.
  for (const T& record : newData) records.push_back(record);
  // Scrambled text stays ASCII so that no character is lost to the UTF-16 shift.
  return WriteText(name, JsonHelper::ToJson(records, true, encrypt), encrypt,
                   [&] { return JsonHelper::ToJson(records, false, encrypt); });
}

template <class T>
bool DataManager::WriteJson(const T& newData, bool append, bool writeToResources, bool encrypt,
                            std::string_view fileName) {
  if (!append && !writeToResources && !encrypt && fileName.empty()) {
    // A record saved after every change (the trap layout): its text and names keep their room.
    static const std::string name = FileNameOf({}, RecordTypeName<T>());
    if (JsonHelper::ToPrettyJson(writeBuffer_, newData) && WithinSizeLimit(writeBuffer_.size()))
      return WriteBuffer(name);
  }
  return WriteJson(std::vector<T>{newData}, append, writeToResources, encrypt, fileName);
}

}  // namespace Tandrel
