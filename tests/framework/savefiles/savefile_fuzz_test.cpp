/*
 * Feeds damaged save text to the JSON reader, the decryption and the file reader, and fails if any
 * crashes or if accepted text does not survive a second round trip. A seeded mutator damages a
 * valid record list, alternately in its plain and its encrypted form, and both forms start from
 * one sample. Mutated text is parsed directly, then passed through decryption, and for a quarter
 * of the rounds also written to disk and read back.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "framework/Scripts/JsonHelper.h"
#include "tests/framework/savefiles/savefile_test_util.h"

using namespace Tandrel;

namespace {

// Seeded mutations of valid inputs: byte changes, cuts, repeats, nesting and noise.
class Mutator {
 public:
  explicit Mutator(uint32_t seed) : random_(seed) {}

  std::string Mutate(std::string text) {
    int steps = Pick(1, 4);
    for (int i = 0; i < steps; ++i) Step(text);
    return text;
  }

 private:
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  // Gives the index of an existing character, or 0 for empty text, so it suits insertion even when
  // there is nothing to index. Callers that index or erase check for empty text first.
  size_t At(const std::string& text) { return text.empty() ? 0 : static_cast<size_t>(Pick(0, int(text.size()) - 1)); }
  char Byte() { return static_cast<char>(Pick(0, 255)); }
  char Token() {
    // The array ends in a terminating zero, so the last usable index is its size minus 2.
    static const char tokens[] = "{}[]\":,0123456789-+.eEtrufalsn \\";
    return tokens[Pick(0, sizeof tokens - 2)];
  }

  void Step(std::string& text) {
    switch (Pick(0, 8)) {
      case 0:
        if (!text.empty()) text[At(text)] = Byte();
        break;
      case 1:
        if (!text.empty()) text[At(text)] = Token();
        break;
      case 2:
        text.insert(text.begin() + static_cast<long>(At(text)), Token());
        break;
      case 3:
        if (!text.empty()) text.erase(At(text), static_cast<size_t>(Pick(1, 16)));
        break;
      case 4:
        // The new length is below the old one, so non-empty text loses at least its last
        // character.
        text.resize(At(text));
        break;
      case 5: {
        if (text.empty()) break;
        size_t from = At(text);
        // The piece is copied out before the insertion, so text can be repeated into itself;
        // substr shortens a piece that would run past the end.
        text.insert(At(text), text.substr(from, static_cast<size_t>(Pick(1, 64))));
        break;
      }
      case 6: {
        // Up to 2000 unclosed brackets in a row put deep nesting before the parser.
        size_t depth = static_cast<size_t>(Pick(1, 2000));
        text.insert(At(text), std::string(depth, Pick(0, 1) ? '[' : '{'));
        break;
      }
      case 7: {
        std::string noise(static_cast<size_t>(Pick(1, 32)), ' ');
        for (char& c : noise) c = Byte();
        text.insert(At(text), noise);
        break;
      }
      default:
        // A number too large for a double.
        text.insert(At(text), "1e999");
        break;
    }
  }

  std::mt19937 random_;
};

GameData Sample() {
  GameData game;
  for (int i = 0; i < 12; ++i)
    game.obstacleDatas.push_back({static_cast<ObstacleType>(i % 7), i % 3, i * 2, i % 2 == 0});
  game.unlockedTypes = {ObstacleType::Spike, ObstacleType::Saw, ObstacleType::Jumper};
  return game;
}

using SaveFileFuzzTest = SaveFileTest;

// Nothing a damaged file can hold crashes a reader; whatever reads back writes back the same.
TEST_F(SaveFileFuzzTest, MutatedInputsNeverCrashTheReaders) {
  world->log().SetCaptureLimit(64);
  const std::string plain = JsonHelper::ToJson(std::vector<GameData>{Sample()}, true);
  const std::string scrambled = data.Encrypt(plain);
  Mutator mutator(7);
  int accepted = 0;
  for (int i = 0; i < 4000; ++i) {
    const bool useScrambled = i % 2 == 1;
    std::string input = mutator.Mutate(useScrambled ? scrambled : plain);

    std::optional<std::vector<GameData>> list = JsonHelper::FromJson<GameData>(input);
    if (list) {
      ++accepted;
      std::string again = JsonHelper::ToJson(*list, true);
      // Compares optionals, so a second read that fails also counts as a mismatch.
      EXPECT_EQ(JsonHelper::FromJson<GameData>(again), list) << input;
    }
    if (std::optional<std::string> text = data.Decrypt(input)) (void)JsonHelper::FromJson<GameData>(*text);

    // Through the files, as the game reads them.
    if (i % 8 < 2) {
      // Rounds 0 and 1 of every eight come here, one plain and one scrambled, and each file is
      // read with both values of the last flag.
      WriteRaw("GameData.json", input);
      (void)data.ReadJson<GameData>(false, useScrambled);
      (void)data.ReadJson<GameData>(false, !useScrambled);
    }
  }
  // The mutations are mild enough that some inputs still read.
  EXPECT_GT(accepted, 0);
}

}  // namespace
