/*
 * Exercises the loading of designer data from a small folder tree that the fixture writes. A JSON
 * file names its type in a "type" member, the registry finds the reader for that name, and the
 * reader fills the asset, which is then kept and handed out again on later loads. Other cases list
 * folders, read plain texts, and pick single members out of a file without building an asset.
 * Failures are checked by a null, empty or Failed result together with a fragment of the logged
 * error.
 */
#include "engine/platform/resources.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform_test_util.h"

namespace engine {
namespace {

using test::LogCapture;
using test::TempDir;
using test::WriteBytes;

// Stand-ins for designer data: two manager kinds sharing a base, and a level.
struct ManagerAsset : Asset {
    int order = 0;
};
// The first argument is the type itself, so that Clone can copy the whole derived object. The
// second puts ManagerAsset beneath it, which lets LoadAll ask for both manager kinds at once.
struct AudioManagerAsset : CloneableAsset<AudioManagerAsset, ManagerAsset> {};
struct MoneyManagerAsset : CloneableAsset<MoneyManagerAsset, ManagerAsset> {
    int startMoney = 0;
};
struct LevelAsset : CloneableAsset<LevelAsset> {
    std::vector<int> waves;
};

class ResourcesTest : public ::testing::Test {
protected:
    // The readers answer a missing member in three ways that the bad-asset cases build on:
    // AudioManager uses a default, MoneyManager throws, and Level returns false.
    ResourcesTest() {
        types.Register<AudioManagerAsset>("AudioManager", [](const nlohmann::json& json, AudioManagerAsset& asset) {
            asset.order = json.value("order", 0);
            return true;
        });
        types.Register<MoneyManagerAsset>("MoneyManager", [](const nlohmann::json& json, MoneyManagerAsset& asset) {
            asset.startMoney = json.at("startMoney").get<int>();  // throws when missing
            return true;
        });
        types.Register<LevelAsset>("Level", [](const nlohmann::json& json, LevelAsset& asset) {
            if (!json.contains("waves")) return false;
            // Throws when "waves" is not a list of numbers, as in the "WrongValueType" case.
            asset.waves = json["waves"].get<std::vector<int>>();
            return true;
        });
        // The folder mixes three good levels with entries that LoadAll must pass over: a file cut
        // off inside its array, a hidden file, a file that is not JSON, and an asset of another
        // type.
        Write("Levels/Level 1.json", R"({"type": "Level", "waves": [1, 2]})");
        Write("Levels/Level 10.json", R"({"type": "Level", "waves": [10]})");
        Write("Levels/Level 2.json", R"({"type": "Level", "waves": [2]})");
        Write("Levels/Broken.json", R"({"type": "Level", "waves": [)");
        Write("Levels/.Level 0.json", R"({"type": "Level", "waves": [0]})");
        Write("Levels/readme.md", "not an asset");
        Write("Levels/Tuning.json", R"({"type": "AudioManager"})");
        Write("ScriptableManagers/MoneyManager.json", R"({"type": "MoneyManager", "startMoney": 50})");
        Write("ScriptableManagers/AudioManager.json", R"({"type": "AudioManager", "order": 2})");
        Write("ScriptableManagers/Notes.txt", "designer notes");
        Write("Texts/Credits.txt", "Made with care");
        Write("Texts/GameData.json", R"({"name": [{"gridId": 3}]})");
    }

    void Write(const std::string& name, std::string_view content) {
        // Opening a file for writing does not create its folders, so they are made first.
        std::filesystem::create_directories((dir / name).parent_path());
        WriteBytes(dir / name, content);
    }

    TempDir dir;
    LogCapture log;
    AssetTypes types;
    // Declared after the folder and the registry because it is built from both. The constructor
    // body adds the types and files only afterwards, so they must still be seen when an asset is
    // asked for.
    Resources resources{dir.path(), types};
};

TEST_F(ResourcesTest, LoadsByPathOnceAndKeepsTheAsset) {
    LevelAsset* level = resources.Load<LevelAsset>("Levels/Level 1");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->name, "Level 1");
    EXPECT_EQ(level->waves, (std::vector<int>{1, 2}));
    // A second load gives the same object, and so does asking for it by its base type.
    EXPECT_EQ(resources.Load<LevelAsset>("Levels/Level 1"), level);
    EXPECT_EQ(resources.Load<Asset>("Levels/Level 1"), level);

    std::unique_ptr<Asset> copy = level->Clone();
    // Clone hands back a base pointer; the cast shows that the copy is still a LevelAsset and was
    // not reduced to its base.
    auto* copied = dynamic_cast<LevelAsset*>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, level);
    EXPECT_EQ(copied->name, "Level 1");
    EXPECT_EQ(copied->waves, level->waves);
    EXPECT_TRUE(log.Empty());
}

TEST_F(ResourcesTest, LoadAllGivesTheFolderInSortedNameOrderSkippingOthers) {
    std::vector<LevelAsset*> levels = resources.LoadAll<LevelAsset>("Levels");
    std::vector<std::string> names;
    for (LevelAsset* level : levels) names.push_back(level->name);
    // Names are sorted as text, so "Level 10" comes before "Level 2": the first difference is '1'
    // against '2'.
    EXPECT_EQ(names, (std::vector<std::string>{"Level 1", "Level 10", "Level 2"}));
    EXPECT_EQ(levels[0], resources.Load<LevelAsset>("Levels/Level 1"));
    // The broken file is reported; the hidden file, the other type and the non-asset are skipped.
    EXPECT_TRUE(log.Has(LogLevel::Error, "Levels/Broken"));
    EXPECT_EQ(log.sink.Captured().size(), 1u);

    // A slash at the end of the folder's name is accepted.
    std::vector<ManagerAsset*> managers = resources.LoadAll<ManagerAsset>("ScriptableManagers/");
    ASSERT_EQ(managers.size(), 2u);
    EXPECT_EQ(managers[0]->name, "AudioManager");
    EXPECT_EQ(managers[0]->order, 2);
    // The sorted order puts MoneyManager second. This check must come before the static_cast
    // below, which would not notice a wrong type.
    ASSERT_NE(dynamic_cast<MoneyManagerAsset*>(managers[1]), nullptr);
    EXPECT_EQ(static_cast<MoneyManagerAsset*>(managers[1])->startMoney, 50);

    // Notes.txt counts here because a text asset is an Asset too: two managers and one text make
    // 3.
    EXPECT_EQ(resources.LoadAll<Asset>("ScriptableManagers").size(), 3u);  // with the text asset
    EXPECT_TRUE(resources.LoadAll<LevelAsset>("Missing").empty());
    EXPECT_TRUE(log.Has(LogLevel::Error, "Missing"));
}

TEST_F(ResourcesTest, BadAssetsGiveNothingAndALogLine) {
    struct Case {
        const char* name;
        std::string content;  // none written when empty
        const char* logged;
    };
    // Opens 600 objects inside the root and closes none. The input is therefore also cut off, yet
    // the log has to name the depth, so the nesting is judged before the missing end is reached.
    std::string deepObjects = R"({"type": "Level", "waves": [], "x": )";
    for (int i = 0; i < 600; ++i) deepObjects += R"({"a": )";
    const std::vector<Case> cases{
        {"Missing", "", "no such file"},
        {"Garbage", "\x89PNG\r\n\x1a\n\xff\xfe", "not valid JSON"},
        {"Truncated", R"({"type": "Level", "waves": [1,)", "not valid JSON"},
        {"DeepArrays", std::string(100000, '['), "nested deeper"},
        {"DeepObjects", deepObjects, "nested deeper"},
        {"NotAnObject", "[1, 2, 3]", "not a JSON object"},
        {"NoType", R"({"waves": [1]})", "\"type\""},
        {"TypeNotText", R"({"type": 3})", "\"type\""},
        {"UnknownType", R"({"type": "Dragon"})", "\"Dragon\" is not registered"},
        {"ReaderRejects", R"({"type": "Level"})", "rejected"},
        {"ReaderThrows", R"({"type": "MoneyManager"})", "failed"},
        {"WrongValueType", R"({"type": "Level", "waves": "many"})", "failed"},
        {"OtherType", R"({"type": "AudioManager"})", "of type \"AudioManager\", not \"Level\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own file name, so no result kept from an earlier case can answer for
        // it.
        if (!c.content.empty()) Write(std::string("Bad/") + c.name + ".json", c.content);
        log.Clear();
        // Each load asks for a LevelAsset, so "OtherType", which is a proper AudioManager file,
        // fails on its type alone.
        EXPECT_EQ(resources.Load<LevelAsset>(std::string("Bad/") + c.name), nullptr);
        EXPECT_TRUE(log.Has(LogLevel::Error, c.logged)) << (log.Empty() ? "" : log.sink.Captured().back().second);
    }
}

TEST_F(ResourcesTest, NestingWithinTheLimitAndBracketsInTextsAreFine) {
    // 400 nested arrays stay within the limit, whereas the 600 objects of the bad-asset case do
    // not.
    std::string nested = std::string(400, '[') + std::string(400, ']');
    // The text holds 2000 brackets, an escaped quote and a brace. None of them may count as
    // nesting, and the escaped quote must not be taken for the end of the text.
    Write("Ok/Nested.json", R"({"type": "AudioManager", "deep": )" + nested + R"(, "text": ")" +
                                std::string(2000, '[') + R"(\"{"})");
    EXPECT_NE(resources.Load<AudioManagerAsset>("Ok/Nested"), nullptr);
    EXPECT_TRUE(log.Empty());
}

TEST_F(ResourcesTest, PathsOutsideTheRootAreRefused) {
    // Puts a well-formed asset just outside the root, so that a null result comes from the refusal
    // and not from a missing file.
    Write("../outside.json", R"({"type": "AudioManager"})");
    // The second path begins inside the root and climbs out later, so looking at its start alone
    // is not enough.
    for (const char* path : {"../outside", "Levels/../../outside", "/etc/passwd", ""}) {
        SCOPED_TRACE(path);
        log.Clear();
        EXPECT_EQ(resources.Load<Asset>(path), nullptr);
        EXPECT_EQ(resources.LoadText(path), nullptr);
        EXPECT_TRUE(log.Has(LogLevel::Error, "refused"));
    }
    EXPECT_TRUE(resources.LoadAll<Asset>("..").empty());
    EXPECT_TRUE(log.Has(LogLevel::Error, "refused"));
    // This file lies next to the temporary folder, whose destructor would not remove it.
    std::filesystem::remove(dir.path().parent_path() / "outside.json");
}

TEST_F(ResourcesTest, TextAssetsComeFromTextFilesOrTheRawJson) {
    const TextAsset* credits = resources.LoadText("Texts/Credits");
    ASSERT_NE(credits, nullptr);
    EXPECT_EQ(credits->name, "Credits");
    EXPECT_EQ(credits->text, "Made with care");
    EXPECT_EQ(resources.LoadText("Texts/Credits"), credits);
    EXPECT_EQ(resources.Load<TextAsset>("Texts/Credits"), nullptr);  // Load reads ".json" only

    // There is no GameData.txt, so the text comes from the JSON file, character for character. It
    // needs no "type", because it is not read as a typed asset.
    const TextAsset* record = resources.LoadText("Texts/GameData");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->text, R"({"name": [{"gridId": 3}]})");

    log.Clear();
    EXPECT_EQ(resources.LoadText("Texts/Missing"), nullptr);
    EXPECT_TRUE(log.Has(LogLevel::Error, "Texts/Missing"));
}

TEST_F(ResourcesTest, NamesAndSingleMembersComeWithoutLoadingTheAssets) {
    // The list goes by file names alone, so the broken file and the asset of another type are in
    // it, while the hidden file and the other extensions are not.
    EXPECT_EQ(resources.JsonNames("Levels"), (std::vector<std::string>{"Broken", "Level 1", "Level 10", "Level 2",
                                                                       "Tuning"}));
    EXPECT_EQ(resources.JsonNames("ScriptableManagers"), (std::vector<std::string>{"AudioManager", "MoneyManager"}));
    nlohmann::json out;
    EXPECT_EQ(resources.ReadMember("Levels/Level 1", "waves", out), MemberRead::Found);
    EXPECT_EQ(out, nlohmann::json::parse("[1, 2]"));
    EXPECT_EQ(resources.ReadMember("Levels/Level 1", "look", out), MemberRead::Absent);
    EXPECT_EQ(resources.ReadMembers("Levels/Level 1", {"type", "waves"}, out), MemberRead::Found);
    EXPECT_EQ(out, nlohmann::json::parse(R"({"type": "Level", "waves": [1, 2]})"));
    // One missing name makes the answer Absent, but the members that were found are still handed
    // over.
    EXPECT_EQ(resources.ReadMembers("Levels/Level 1", {"look", "type"}, out), MemberRead::Absent);
    EXPECT_EQ(out, nlohmann::json::parse(R"({"type": "Level"})"));
    // The broken file ends after its waves began: a member before them is still read.
    EXPECT_EQ(resources.ReadMember("Levels/Broken", "type", out), MemberRead::Found);
    EXPECT_EQ(out, "Level");
    // Neither an absent member nor a good member of a broken file is logged as an error.
    EXPECT_TRUE(log.Empty());
    // The array itself is cut off, so there is no complete value to give.
    EXPECT_EQ(resources.ReadMember("Levels/Broken", "waves", out), MemberRead::Failed);
    EXPECT_TRUE(log.Has(LogLevel::Error, "Levels/Broken"));
    EXPECT_EQ(resources.ReadMember("Levels/Level 7", "waves", out), MemberRead::Failed);
    EXPECT_TRUE(log.Has(LogLevel::Error, "no such file"));
    EXPECT_EQ(resources.ReadMember("../outside", "waves", out), MemberRead::Failed);
    // Nothing was loaded on the way: the typed asset still reads whole.
    LevelAsset* level = resources.Load<LevelAsset>("Levels/Level 1");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->waves, (std::vector<int>{1, 2}));
}

TEST(JsonMemberTest, ReadsOneMemberAsTheWholeParseWouldGiveIt) {
    // Covers objects, arrays, empty ones, null, a negative fraction, a boolean and a text. The
    // last number is 2^64 - 1, which fits only an unsigned 64-bit integer.
    const std::string document = R"({"a": 1, "b": {"c": [1, {"d": null}, "x"], "e": {}}, "f": [], "g": -2.5,
                                     "h": true, "i": "text", "j": 18446744073709551615})";
    const nlohmann::json whole = nlohmann::json::parse(document);
    for (const char* member : {"a", "b", "f", "g", "h", "i", "j"}) {
        SCOPED_TRACE(member);
        nlohmann::json out;
        std::string error;
        // To reach a later member, the reader has to step over the earlier ones whole, including
        // the nested "c" and "e" inside "b".
        ASSERT_EQ(ReadJsonMember(document, member, 512, out, error), MemberRead::Found) << error;
        EXPECT_EQ(out, whole[member]);
    }
    struct Case {
        const char* text;
        MemberRead read;
        const char* error;
    };
    const Case cases[] = {
        {R"({"a": 1})", MemberRead::Absent, ""},
        {R"({"b": {"a": 2}})", MemberRead::Absent, ""},  // only members of the root count
        {R"({"a": 1, "want": 3, garbage)", MemberRead::Found, ""},  // nothing after it is read
        {R"({"a": 1, garbage)", MemberRead::Failed, "not valid JSON"},
        {R"({"a": 1})" " trailing", MemberRead::Failed, "not valid JSON"},
        {"", MemberRead::Failed, "not valid JSON"},
        {"[1, 2]", MemberRead::Failed, "not a JSON object"},
        {"\"want\"", MemberRead::Failed, "not a JSON object"},
        {R"({"want": [[[[1]]]]})", MemberRead::Failed, "nested deeper than 4"},
        {R"({"want": [[[1]]]})", MemberRead::Found, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        nlohmann::json out;
        std::string error;
        // The limit of 4 counts the root object: four arrays inside it make a depth of 5 and fail,
        // three make 4 and are read.
        EXPECT_EQ(ReadJsonMember(c.text, "want", 4, out, error), c.read);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    nlohmann::json first;
    std::string error;
    // Reading stops at the first match, so of two members with the same name the first one counts.
    ReadJsonMember(R"({"want": 1, "want": 2})", "want", 4, first, error);
    EXPECT_EQ(first, 1);
}

}  // namespace
}  // namespace engine
