#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/resources.h"
#include "framework/Scripts/JsonHelper.h"
#include "framework/Scripts/Managers/DataManager.h"
#include "tests/engine/platform/edge_conditions.h"
#include "tests/framework/savefiles/savefile_test_util.h"

using namespace Tandrel;
using engine::LogLevel;

namespace savefile_names {
// Sits in a named namespace because that name becomes part of the file name, as in
// "savefile_names.Slot.json".
struct Slot {
  int number = 0;
  // Passes each member with its key to the visitor. The member goes by reference, so the same
  // function serves for writing a record and for filling one in.
  template <class V>
  void Fields(V& v) {
    v("number", number);
  }
};
struct Renamed {
  // Takes the place of the name derived from the type, so the file is "Progress.json" with neither
  // the namespace nor the type's name in it.
  static const char* RecordName() { return "Progress"; }
  int stage = 0;
  template <class V>
  void Fields(V& v) {
    v("stage", stage);
  }
};
}  // namespace savefile_names

namespace {

GameData SampleGame() {
  GameData game;
  game.obstacleDatas = {{ObstacleType::Saw, 2, 7, true}};
  game.unlockedTypes = {ObstacleType::Spike, ObstacleType::Saw};
  return game;
}

// A record with a text member, used where the content needs escaping or holds characters beyond
// ASCII.
struct Named {
  std::string label;
  template <class V>
  void Fields(V& v) {
    v("label", label);
  }
};

// Reduces a list to its ids, so that one comparison checks length, order and content.
std::vector<int> GridIds(const std::vector<ObstacleData>& list) {
  std::vector<int> ids;
  for (const ObstacleData& o : list) ids.push_back(o.gridId);
  return ids;
}

using DataManagerTest = SaveFileTest;

TEST_F(DataManagerTest, OneShopRecordMakesAFileNamedAfterItsType) {
  ASSERT_TRUE(data.WriteJson(ShopData{}));
  // A single record is still wrapped in a list, and ShopData shows up as an empty object. The text
  // ends without a line break.
  EXPECT_EQ(ReadRaw("ShopData.json"), "{\n    \"name\": [\n        {}\n    ]\n}");
  EXPECT_EQ(data.dataPath, (DataRoot() / "ShopData.json").string());
  EXPECT_TRUE(data.HasJSONData<ShopData>());
  EXPECT_FALSE(data.HasJSONData<GameData>());
  // dataPath follows the latest call, even a mere question about a file that does not exist.
  EXPECT_EQ(data.dataPath, (DataRoot() / "GameData.json").string());
}

// The full text is compared because member order, the four-space indent and the numbers for the
// kinds are all part of the format. Saw is stored as 1 and Spike as 0, so renumbering the kinds
// would change the meaning of existing saves.
TEST_F(DataManagerTest, GameDataKeepsDeclarationOrderAndStoresKindsAsNumbers) {
  ASSERT_TRUE(data.WriteJson(SampleGame()));
  EXPECT_EQ(ReadRaw("GameData.json"),
            R"({
    "name": [
        {
            "obstacleDatas": [
                {
                    "type": 1,
                    "obstacleLevel": 2,
                    "gridId": 7,
                    "isTurned": true
                }
            ],
            "unlockedTypes": [
                0,
                1
            ]
        }
    ]
})");
  std::optional<std::vector<GameData>> read = data.ReadJson<GameData>();
  ASSERT_TRUE(read);
  ASSERT_EQ(read->size(), 1u);
  EXPECT_EQ(read->front(), SampleGame());
}

// The text a record is saved with again and again is written without the JSON tree, and must be
// the very text the tree gives.
TEST(SaveText, WrittenInPlaceAsTheJsonTreeWritesIt) {
  GameData empty;
  // Makes sure that an empty list is covered whatever a default record holds.
  empty.unlockedTypes.clear();
  GameData many = SampleGame();
  many.obstacleDatas.push_back({ObstacleType::Turn, -3, 2147483647, false});
  // The smallest int is written as a subtraction because 2147483648 does not fit in an int before
  // the minus sign is applied.
  many.obstacleDatas.push_back({ObstacleType::Pike, 1, -2147483647 - 1, true});
  for (const GameData& game : {GameData{}, empty, SampleGame(), many}) {
    // The old content must be replaced; a writer that appended to the buffer would fail the
    // comparison.
    std::string text = "left over from before";
    ASSERT_TRUE(JsonHelper::ToPrettyJson(text, game));
    EXPECT_EQ(text, JsonHelper::ToJson(std::vector<GameData>{game}, true));
  }
  // Texts take the JSON tree's escaping: not written in place.
  std::string text;
  // False tells the caller to take the route through the JSON tree instead.
  EXPECT_FALSE(JsonHelper::ToPrettyJson(text, Named{"a"}));
}

TEST_F(DataManagerTest, FileNames) {
  EXPECT_EQ(RecordTypeName<GameData>(), "GameData");
  EXPECT_EQ(RecordTypeName<savefile_names::Slot>(), "savefile_names.Slot");
  EXPECT_EQ(RecordTypeName<savefile_names::Renamed>(), "Progress");

  ASSERT_TRUE(data.WriteJson(savefile_names::Slot{3}));
  ASSERT_TRUE(data.WriteJson(savefile_names::Renamed{4}));
  // The three flags before the name are append, resources and scramble, in that order. ReadJson
  // has no append flag and takes the other two.
  ASSERT_TRUE(data.WriteJson(GameData{}, false, false, false, "slot 2"));
  EXPECT_TRUE(FileExists("savefile_names.Slot.json"));
  EXPECT_TRUE(FileExists("Progress.json"));
  EXPECT_TRUE(FileExists("slot 2.json"));
  EXPECT_FALSE(FileExists("GameData.json"));
  EXPECT_TRUE(data.ReadJson<GameData>(false, false, "slot 2"));
  // The record was saved under a name of its own, so a read under the type's name finds nothing.
  EXPECT_FALSE(data.ReadJson<GameData>());
}

TEST_F(DataManagerTest, ReplaceOrAppend) {
  auto obstacles = [](std::vector<int> ids) {
    std::vector<ObstacleData> list;
    for (int id : ids) list.push_back({ObstacleType::Pike, 0, id, false});
    return list;
  };
  // Appending to a missing file starts it.
  ASSERT_TRUE(data.WriteJson(obstacles({1, 2}), true));
  // The file holds 1 and 2 by now, and 3 goes to the end. Without the flag, the write of 9 below
  // replaces the whole list, and the last append then builds on that.
  ASSERT_TRUE(data.WriteJson(obstacles({3}), true));
  EXPECT_EQ(GridIds(*data.ReadJson<ObstacleData>()), (std::vector<int>{1, 2, 3}));

  ASSERT_TRUE(data.WriteJson(obstacles({9})));
  EXPECT_EQ(GridIds(*data.ReadJson<ObstacleData>()), (std::vector<int>{9}));

  ASSERT_TRUE(data.WriteJson(obstacles({4, 5}), true));
  EXPECT_EQ(GridIds(*data.ReadJson<ObstacleData>()), (std::vector<int>{9, 4, 5}));

  // An empty list still writes the wrapper.
  ASSERT_TRUE(data.WriteJson(std::vector<ObstacleData>{}));
  std::optional<std::vector<ObstacleData>> empty = data.ReadJson<ObstacleData>();
  // The optional holds a value here although the list is empty; a missing file would give no
  // value.
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

// A file of zero bytes counts as no save and not as damage, with or without unscrambling: no copy
// is made and nothing is logged. A file of blanks is different and is treated as damaged further
// down.
TEST_F(DataManagerTest, MissingOrEmptyFileReadsNone) {
  EXPECT_FALSE(data.ReadJson<GameData>());
  WriteRaw("GameData.json", "");
  EXPECT_FALSE(data.ReadJson<GameData>());
  EXPECT_FALSE(data.ReadJson<GameData>(false, true));
  EXPECT_FALSE(FileExists("GameData.json.corrupt-1"));
  EXPECT_FALSE(Logged(LogLevel::Error, "DataManager"));
}

// Passing a record searches the stored list for one equal to it. No match gives a default record,
// so a caller cannot tell that apart from having found a stored default.
TEST_F(DataManagerTest, FindsTheFirstEqualRecordOrTheDefault) {
  std::vector<ObstacleData> list = {{ObstacleType::Spike, 1, 4, false}, {ObstacleType::Saw, 2, 5, true}};
  ASSERT_TRUE(data.WriteJson(list));
  EXPECT_EQ(data.ReadJson(list[1]), list[1]);
  EXPECT_EQ(data.ReadJson(ObstacleData{ObstacleType::Turn, 0, 0, false}), ObstacleData{});
}

// A record only has to name the members that differ from their defaults, so files written before a
// member existed still load. The empty object gives a full default record.
TEST_F(DataManagerTest, MissingMembersKeepDefaultsAndUnknownOnesAreIgnored) {
  WriteRaw("ObstacleData.json", R"({"name":[{"gridId":12,"colour":"red"},{}]})");
  std::optional<std::vector<ObstacleData>> read = data.ReadJson<ObstacleData>();
  ASSERT_TRUE(read);
  ASSERT_EQ(read->size(), 2u);
  EXPECT_EQ(read->at(0), (ObstacleData{ObstacleType::Spike, 0, 12, false}));
  EXPECT_EQ(read->at(1), ObstacleData{});
}

// Whatever a damaged file holds, the reader reports it, and the player's bytes stay on disk.
TEST_F(DataManagerTest, DamagedFileIsAReadErrorAndIsKeptAside) {
  const struct {
    const char* what;
    // A std::string with an explicit length, since the binary case starts with a zero byte that
    // would end a C string at once.
    std::string content;
    // Part of the message the log must hold. For wrong types it gives the path down to the value,
    // such as name[0].obstacleDatas[0].gridId.
    const char* reason;
  } cases[] = {
      {"truncated", R"({"name":[{"obstacleDatas":[{"type":1,"obstacl)", "not valid JSON"},
      {"binary", std::string("\x00\xff\x13\x88garbage\x01", 12), "not valid JSON"},
      {"blank", "  \n ", "not valid JSON"},
      {"not an object", "[1,2]", "not a JSON object"},
      {"no wrapper", "{}", "no \"name\" member"},
      {"wrapper not a list", R"({"name":{"obstacleDatas":[]}})", "name: expected an array, found an object"},
      {"wrong field type", R"({"name":[{"obstacleDatas":[{"gridId":"7"}]}]})",
       "name[0].obstacleDatas[0].gridId: expected an integer, found a text"},
      {"number too large", R"({"name":[{"obstacleDatas":[{"gridId":4294967296}]}]})", "out of range"},
      {"fraction for a flag", R"({"name":[{"obstacleDatas":[{"isTurned":1.5}]}]})", "expected true or false"},
      {"deeply nested", R"({"name":)" + std::string(100000, '[') + std::string(100000, ']') + "}", "nested deeper"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    world->log().ClearCaptured();
    // The copy of the previous case is removed, so that number 1 is free again and the same name
    // can be checked each time.
    std::filesystem::remove(DataRoot() / "GameData.json.corrupt-1");
    WriteRaw("GameData.json", c.content);
    EXPECT_FALSE(data.ReadJson<GameData>());
    EXPECT_TRUE(Logged(LogLevel::Error, "DataManager: cannot read \"GameData.json\""));
    EXPECT_TRUE(Logged(LogLevel::Error, c.reason));
    EXPECT_TRUE(Logged(LogLevel::Error, "kept in \"GameData.json.corrupt-1\""));
    EXPECT_EQ(data.lastReadStatus, DataManager::ReadStatus::Damaged);
    // The damaged file is copied and not moved, so both places hold the same bytes afterwards.
    EXPECT_EQ(ReadRaw("GameData.json"), c.content);
    EXPECT_EQ(ReadRaw("GameData.json.corrupt-1"), c.content);
  }
}

// Every damaged save is kept under its own number: a second one never replaces the first.
TEST_F(DataManagerTest, EachUnreadableSaveIsKeptUnderItsOwnNumber) {
  // The file is damaged anew each time round, and each read takes the next free number: 1, 2, then
  // 3.
  for (const char* damage : {"{first", "{second", "{third"}) {
    WriteRaw("GameData.json", damage);
    EXPECT_FALSE(data.ReadJson<GameData>());
  }
  EXPECT_EQ(ReadRaw("GameData.json.corrupt-1"), "{first");
  EXPECT_EQ(ReadRaw("GameData.json.corrupt-2"), "{second");
  EXPECT_EQ(ReadRaw("GameData.json.corrupt-3"), "{third");
}

TEST_F(DataManagerTest, AnUnreadableSaveWithNoRoomForItsCopyStaysAsItIs) {
  WriteRaw("GameData.json", "{\"name\": [ {\"obstacleDatas\": 12");
  // The number returned tells which check failed: 1 if the read gave a value, 2 for the wrong
  // status, 3 for the missing log line.
  const int code = engine::test::InChild([&] {
    engine::test::FillTheDisk();
    if (data.ReadJson<GameData>()) return 1;
    if (data.lastReadStatus != DataManager::ReadStatus::DamagedNoCopy) return 2;
    return Logged(LogLevel::Error, "no copy of it could be kept, so it stays as it is") ? 0 : 3;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadRaw("GameData.json"), "{\"name\": [ {\"obstacleDatas\": 12");
  // A copy that could not be completed must not be left lying about as if it were a good one.
  EXPECT_FALSE(FileExists("GameData.json.corrupt-1"));
}

// A file beyond the size limit is never read in whole: it moves aside unread.
TEST_F(DataManagerTest, ASaveBeyondTheSizeLimitIsDamagedAndMovedAsideUnread) {
  std::vector<ObstacleData> many(200, ObstacleData{ObstacleType::Saw, 1, 3, true});
  ASSERT_TRUE(data.WriteJson(many));
  const std::string big = ReadRaw("ObstacleData.json");
  // Guards the setup: the list has to be larger than the limit set below, or the test would prove
  // nothing.
  ASSERT_GT(big.size(), 4096u);
  // Set after the write, so that the file comes into being under the earlier limit.
  world->dataFolder().SetSizeLimit(4096);
  EXPECT_FALSE(data.ReadJson<ObstacleData>());
  EXPECT_TRUE(Logged(LogLevel::Error, "bytes, beyond the limit of 4096; it is kept as \"ObstacleData.json.corrupt-1\""));
  EXPECT_EQ(data.lastReadStatus, DataManager::ReadStatus::Damaged);
  // Here the file is moved and not copied, so its old name is free again for the next save.
  EXPECT_FALSE(FileExists("ObstacleData.json"));
  EXPECT_EQ(ReadRaw("ObstacleData.json.corrupt-1"), big);
  // Within the limit again, a fresh list is written as usual.
  EXPECT_TRUE(data.WriteJson(ObstacleData{}));
  EXPECT_EQ(data.ReadJson<ObstacleData>()->size(), 1u);
}

// The writer keeps within the limit that the file is read back with, so a save the game wrote itself
// is never set aside as damaged at the next start.
TEST_F(DataManagerTest, ASaveIsWrittenWithinTheSizeLimitItIsReadBackWith) {
  world->dataFolder().SetSizeLimit(4096);
  GameData many = SampleGame();
  many.unlockedTypes = std::vector<ObstacleType>(600, ObstacleType::Pike);
  ASSERT_TRUE(data.WriteJson(many));
  EXPECT_LE(ReadRaw("GameData.json").size(), 4096u);
  EXPECT_TRUE(Logged(LogLevel::Warning, "\"GameData.json\" is written without line breaks"));
  std::optional<std::vector<GameData>> read = data.ReadJson<GameData>();
  ASSERT_TRUE(read);
  EXPECT_EQ(read->front(), many);

  // Beyond the limit even so: not written, and the last records that can be read back stay.
  GameData tooMany = SampleGame();
  tooMany.unlockedTypes = std::vector<ObstacleType>(3000, ObstacleType::Pike);
  EXPECT_FALSE(data.WriteJson(tooMany));
  EXPECT_TRUE(Logged(LogLevel::Error, "\"GameData.json\" is not written: it would be"));
  read = data.ReadJson<GameData>();
  ASSERT_TRUE(read);
  EXPECT_EQ(read->front(), many);
  EXPECT_EQ(data.lastReadStatus, DataManager::ReadStatus::Read);

  std::vector<ObstacleData> list(30, ObstacleData{ObstacleType::Saw, 1, 3, true});
  ASSERT_TRUE(data.WriteJson(list));
  ASSERT_TRUE(data.WriteJson(list, true));
  EXPECT_LE(ReadRaw("ObstacleData.json").size(), 4096u);
  EXPECT_EQ(data.ReadJson<ObstacleData>()->size(), 60u);
}

// A record with a hundred thousand members (within the size limit) would take minutes to read, one
// walk over the members read so far for each: it is refused at its first member past the bound.
TEST_F(DataManagerTest, ARecordOfVeryManyMembersIsDamaged) {
  std::string wide = "{\"name\": [{\"obstacleDatas\": [], ";
  for (int i = 0; i < 100000; ++i) wide += "\"m" + std::to_string(i) + "\": 0, ";
  wide += "\"unlockedTypes\": [3]}]}";
  WriteRaw("GameData.json", wide);
  EXPECT_FALSE(data.ReadJson<GameData>());
  EXPECT_TRUE(Logged(LogLevel::Error, "an object of more than 256 members"));
  EXPECT_EQ(data.lastReadStatus, DataManager::ReadStatus::Damaged);
  // A long list is no such object.
  std::vector<ObstacleData> many(3000, ObstacleData{ObstacleType::Saw, 1, 3, true});
  ASSERT_TRUE(data.WriteJson(many));
  EXPECT_EQ(data.ReadJson<ObstacleData>()->size(), 3000u);
}

// The damaged list cannot be extended, so its bytes are put aside first and the new file holds
// just the record with id 2. If that copy fails, the write is refused, since it would destroy the
// last copy.
TEST_F(DataManagerTest, AppendingOverADamagedFileStartsAfreshOnceTheOldBytesAreSafe) {
  WriteRaw("ObstacleData.json", "{\"name\":[{\"gridId\":1},");
  ASSERT_TRUE(data.WriteJson(ObstacleData{ObstacleType::Jumper, 0, 2, false}, true));
  EXPECT_EQ(GridIds(*data.ReadJson<ObstacleData>()), (std::vector<int>{2}));
  EXPECT_EQ(ReadRaw("ObstacleData.json.corrupt-1"), "{\"name\":[{\"gridId\":1},");

  // Nowhere to keep them (a full disk): nothing is written over them.
  WriteRaw("ObstacleData.json", "{broken");
  const int code = engine::test::InChild([&] {
    engine::test::FillTheDisk();
    if (data.WriteJson(ObstacleData{}, true)) return 1;
    return Logged(LogLevel::Error, "nothing appended to \"ObstacleData.json\"") ? 0 : 2;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadRaw("ObstacleData.json"), "{broken");
  // Number 1 is taken by the first half of the test, so a new copy would have been number 2.
  EXPECT_FALSE(FileExists("ObstacleData.json.corrupt-2"));
}

// The third flag asks for a write to the resources, which is refused with a logged error. dataPath
// still gets the path in the data folder, though no file appears in either place.
TEST_F(DataManagerTest, ResourcesAreReadOnly) {
  EXPECT_FALSE(data.WriteJson(ShopData{}, false, true));
  EXPECT_TRUE(Logged(LogLevel::Error, DataManager::kResourcesRefused));
  EXPECT_EQ(data.dataPath, (DataRoot() / "ShopData.json").string());
  EXPECT_FALSE(FileExists("ShopData.json"));
  EXPECT_FALSE(std::filesystem::exists(res.root / "ShopData.json"));
}

TEST_F(DataManagerTest, ReadsListsShippedInTheResources) {
  res.Write("GameData.json", JsonHelper::ToJson(std::vector<GameData>{SampleGame()}));
  // Two records, the second a default one, which is where the size of 2 below comes from.
  res.Write("Presets/Scrambled.txt", data.Encrypt(JsonHelper::ToJson(std::vector<GameData>{SampleGame(), {}})));
  res.Write("Empty.txt", "");

  // The first flag reads from the resources. Resource names are given without their ending, so a
  // ".json" and a ".txt" file are both found.
  std::optional<std::vector<GameData>> shipped = data.ReadJson<GameData>(true);
  ASSERT_TRUE(shipped);
  EXPECT_EQ(*shipped, std::vector<GameData>{SampleGame()});
  std::optional<std::vector<GameData>> scrambled = data.ReadJson<GameData>(true, true, "Presets/Scrambled");
  ASSERT_TRUE(scrambled);
  EXPECT_EQ(scrambled->size(), 2u);
  // An empty resource and a missing one both give no value, just as with files in the data folder.
  EXPECT_FALSE(data.ReadJson<GameData>(true, false, "Empty"));
  EXPECT_FALSE(data.ReadJson<GameData>(true, false, "Missing"));
  // Resources are never copied aside.
  EXPECT_FALSE(data.ReadJson<GameData>(true, false, "Presets/Scrambled"));
  EXPECT_TRUE(Logged(LogLevel::Error, "DataManager: cannot read the resource \"Presets/Scrambled\""));

  // An asset that is already loaded can be passed directly, with the flag for unscrambling after
  // it.
  const engine::TextAsset* asset = world->resources().LoadText("Presets/Scrambled");
  ASSERT_NE(asset, nullptr);
  EXPECT_EQ(data.ReadJson<GameData>(asset, true)->size(), 2u);
  // The cast gives the null pointer the type that selects the overload for assets; the result is
  // no value.
  EXPECT_FALSE(data.ReadJson<GameData>(static_cast<const engine::TextAsset*>(nullptr)));
}

// A name that climbs out of the data folder is refused for writing and reading alike. dataPath
// stays empty, so no path outside the folder is ever reported.
TEST_F(DataManagerTest, NamesThatLeaveTheDataFolderAreRefused) {
  EXPECT_FALSE(data.WriteJson(ShopData{}, false, false, false, "../outside"));
  EXPECT_FALSE(data.ReadJson<ShopData>(false, false, "../outside"));
  EXPECT_TRUE(data.dataPath.empty());
  EXPECT_FALSE(std::filesystem::exists(DataRoot().parent_path() / "outside.json"));
}

// After five saves the folder must hold the one file and nothing else.
TEST_F(DataManagerTest, ReplacingLeavesNoTemporaryFilesBehind) {
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(data.WriteJson(ObstacleData{ObstacleType::Spike, i, i, false}));
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(DataRoot()))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"ObstacleData.json"});
}

// ---- scrambling ----

TEST_F(DataManagerTest, ScramblingShiftsByThePasswordSum) {
  // 'A' + 736 ("Hulvemo") is U+0321, UTF-8 CC A1.
  EXPECT_EQ(data.Encrypt("A"), "zKE=");
  EXPECT_EQ(data.Encrypt(""), "");
  // The result depends on the text and the password alone, with nothing random mixed in.
  EXPECT_EQ(data.Encrypt("same text"), data.Encrypt("same text"));
  // A password of the same sum scrambles alike; another sum does not.
  EXPECT_EQ(DataManager::Scramble("A", "Hulvemo"), DataManager::Scramble("A", "omevluH"));
  // The codes of "Other" add up to 514, so 'A' becomes 65 + 514 = 579 here instead of 801.
  EXPECT_NE(DataManager::Scramble("A", "Hulvemo"), DataManager::Scramble("A", "Other"));
  EXPECT_EQ(DataManager::Scramble("A", ""), "QQ==");
}

TEST_F(DataManagerTest, ScrambleRoundTripsPrintableAscii) {
  std::string every;
  for (char c = ' '; c <= '~'; ++c) every += c;
  // With the default shift these characters take two bytes each, so "a", "ab" and "abc" give 2, 4
  // and 6 bytes. That covers Base64 with one, two and no padding signs. The last text adds line
  // breaks to the printable characters.
  const std::string texts[] = {"", "a", "ab", "abc", "{\"name\":[{}]}", every, std::string(5000, '~'),
                               JsonHelper::ToJson(std::vector<GameData>{SampleGame()}, true)};
  for (const std::string& text : texts) {
    std::string scrambled = data.Encrypt(text);
    // The scrambled text is a single line, although Decrypt also accepts broken lines.
    EXPECT_EQ(scrambled.find('\n'), std::string::npos);
    std::optional<std::string> back = data.Decrypt(scrambled);
    ASSERT_TRUE(back) << text;
    EXPECT_EQ(*back, text);
  }
  // Readers accept the Base64 broken over lines.
  EXPECT_EQ(data.Decrypt("zK\nE=\r\n"), "A");
}

// Decrypt must notice bad input at two stages: the Base64 form, with its padding, and then the
// UTF-8 inside it. It answers with no value and not with a damaged text.
TEST_F(DataManagerTest, TextThatIsNotScrambledIsRefused) {
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"not Base64", "not base64!"},
      {"no padding", "zKE"},
      {"padding in the middle", "zK=E"},
      {"too much padding", "z==="},
      {"not UTF-8", "/w=="},
      {"surrogate in UTF-8", "7aCA"},
      {"overlong UTF-8", "wKE="},
      {"plain JSON", "{\"name\":[]}"},
  };
  for (const auto& c : cases) EXPECT_FALSE(data.Decrypt(c.text)) << c.what;

  // A plain file read with the scramble flag counts as damaged, so it is reported and copied aside
  // like the others.
  WriteRaw("GameData.json", "{\"name\":[]}");
  EXPECT_FALSE(data.ReadJson<GameData>(false, true));
  EXPECT_TRUE(Logged(LogLevel::Error, "not scrambled text"));
  EXPECT_TRUE(FileExists("GameData.json.corrupt-1"));
}

TEST_F(DataManagerTest, ScrambledFilesRoundTripAnyText) {
  GameData game = SampleGame();
  ASSERT_TRUE(data.WriteJson(game, false, false, true));
  std::string raw = ReadRaw("GameData.json");
  // Base64 has no braces, so finding one would mean that the JSON went out unscrambled.
  EXPECT_EQ(raw.find('{'), std::string::npos);
  EXPECT_EQ(data.ReadJson<GameData>(false, true)->front(), game);
  // Read without unscrambling it is no JSON.
  EXPECT_FALSE(data.ReadJson<GameData>());

  // Characters whose shifted code would fall among the surrogates survive too.
  const std::string label = "\xED\x95\x9C\xEA\xB5\xAD \xF0\x9F\x98\x80 caf\xC3\xA9";  // Hangul, an emoji, an accent
  ASSERT_TRUE(data.WriteJson(Named{label}, false, false, true, "named"));
  // Appending has to unscramble the first record and scramble the whole list again, so the label
  // goes through twice. Codes from U+D520 to U+D7FF plus 736 would land on U+D800 to U+DADF, which
  // are surrogates and have no valid UTF-8 form.
  ASSERT_TRUE(data.WriteJson(Named{label}, true, false, true, "named"));
  std::optional<std::vector<Named>> named = data.ReadJson<Named>(false, true, "named");
  ASSERT_TRUE(named);
  ASSERT_EQ(named->size(), 2u);
  EXPECT_EQ(named->at(1).label, label);
}

// ---- the asset ----

TEST_F(DataManagerTest, PasswordIsASettingOfTheAsset) {
  // Both files are written before the loads below. The second has no PASSWORD member and so keeps
  // the built-in default.
  res.Write("ScriptableManagers/DataManager.json", R"({"type":"DataManager","PASSWORD":"Other"})");
  res.Write("ScriptableManagers/Plain DataManager.json", R"({"type":"DataManager"})");
  auto* custom = world->resources().Load<DataManager>("ScriptableManagers/DataManager");
  auto* plain = world->resources().Load<DataManager>("ScriptableManagers/Plain DataManager");
  ASSERT_NE(custom, nullptr);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(custom->PASSWORD, "Other");
  EXPECT_EQ(plain->PASSWORD, DataManager::kDefaultPassword);
  EXPECT_EQ(custom->Decrypt(custom->Encrypt("text")), "text");
  // The two passwords have different sums, 514 and 736, so the same text comes out differently.
  EXPECT_NE(custom->Encrypt("text"), plain->Encrypt("text"));
}

// Text scrambled with one password sum cannot be read back with another. The value in the shipped
// asset is therefore part of the save format, and changing it would cut players off from their
// scrambled files.
TEST(DataManagerAsset, ShippedAssetCarriesTheDefaultPassword) {
  engine::WorldConfig config;
  config.resourcesDir = std::filesystem::path(TRAPFALL_SOURCE_DIR) / "resources";
  engine::World world(config);
  RegisterFrameworkAssets(world.assetTypes());
  auto* manager = world.resources().Load<DataManager>("ScriptableManagers/DataManager");
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->PASSWORD, "Hulvemo");
}

}  // namespace
