// The real game, headless from the start-up to Main, against a loopback server that misbehaves: the
// remote configuration, the cross-promotion list, its video clips and the connectivity probe come
// nested, huge, with many keys, wrong-typed, out of range, slow or broken. One server is every
// installed copy's server, so each case must leave the game running and the player's progress as
// it was, at the first start and at the next one (which reads what the first stored).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/raw_server.h"

// POSIX leaves the declaration of environ to the program. RunGame hands it to posix_spawn so that
// the game inherits the test's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using service_test::HttpReply;
using service_test::RawConnection;
using service_test::RawServer;
using Reply = std::function<void(RawConnection&)>;

// ---- what the server sends ----

Reply Whole(std::string body, std::string status = "200 OK", std::string headers = "") {
  // The strings are captured by copy, because the reply runs on a later request, long after the
  // arguments are gone, and may run again when the game asks twice.
  return [=](RawConnection& c) { c.Send(HttpReply(body, status, headers)); };
}
Reply Raw(std::string bytes) {
  // Nothing is framed here: status line, length and line ends are whatever the case wrote, so an
  // answer can be something other than HTTP.
  return [=](RawConnection& c) { c.Send(bytes); };
}
// The head at once, then the body a byte at a time, slower than any timeout of the game.
Reply Dripped(std::string body) {
  return [=](RawConnection& c) {
    // The announced length is true, so the client has reason to go on waiting for the rest.
    c.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n");
    // One byte per 100 ms makes a 300-byte body last about 30 seconds, against the one-second
    // --http-timeout that Play passes.
    c.Drip(body, 1, std::chrono::milliseconds(100));
  };
}
// The head and a start of the body, then a reset.
Reply ResetAfterHeaders() {
  return [](RawConnection& c) {
    // Of the 4000 bytes promised just 23 are sent, and they stop inside a JSON string, so the part
    // that arrives is no document by itself either.
    c.Send("HTTP/1.1 200 OK\r\nContent-Length: 4000\r\n\r\n{\"interstitial_time\": \"");
    // The pause lets the first bytes reach the game before the reset, which could otherwise
    // discard them and leave a plain failed connection to test.
    c.Wait(std::chrono::milliseconds(30));
    c.Reset();
  };
}
// Takes the connection and says nothing until the game gives up.
Reply Silent() {
  // Thirty seconds outlast the game's one-second timeout many times over.
  return [](RawConnection& c) { c.Wait(std::chrono::seconds(30)); };
}

// Builds the text with loops, not recursion, so the depth costs the test no stack. Nested(3, "[",
// "1", "]") gives [[[1]]].
std::string Nested(int depth, std::string_view open, std::string_view inner, std::string_view close) {
  std::string s;
  // The whole size is known beforehand: a million levels of {"a": and } around 1 take 6 *
  // 1,000,000 + 1 bytes, reserved once instead of grown step by step.
  s.reserve(static_cast<size_t>(depth) * (open.size() + close.size()) + inner.size());
  for (int i = 0; i < depth; ++i) s += open;
  s += inner;
  for (int i = 0; i < depth; ++i) s += close;
  return s;
}

// The real key comes last, behind the filler, and so the comma after each filler key is always
// followed by another member. ManyKeys(1) gives {"key_0": "0", "interstitial_time": "30"}.
std::string ManyKeys(int count) {
  std::string s = "{";
  for (int i = 0; i < count; ++i) s += "\"key_" + std::to_string(i) + "\": \"" + std::to_string(i) + "\", ";
  return s + "\"interstitial_time\": \"30\"}";
}

// A file that can't be opened reads as an empty string, the same as an empty file. Callers that
// need the difference must check, as the test does for the first layout.
std::string ReadFile(const fs::path& file) {
  std::ostringstream text;
  text << std::ifstream(file, std::ios::binary).rdbuf();
  return text.str();
}

fs::path BackendContent() { return fs::path(TRAPFALL_SOURCE_DIR) / "resources/backend"; }

// The shipped remote configuration with the card active at once, so the cross-promotion list and
// its clips are fetched in every run; `values` holds raw JSON values that replace the shipped ones.
std::string RemoteConfig(const std::map<std::string, std::string>& values = {}) {
  // The ordered variant keeps the keys in the order of the shipped file. A file that doesn't parse
  // throws here.
  nlohmann::ordered_json doc = nlohmann::ordered_json::parse(ReadFile(BackendContent() / "RemoteConfig.json"));
  doc["cross_promo_activation_level"] = "0";
  doc["cross_promo_display_time"] = "1";
  doc["cross_promo_cooldown"] = "1";
  // The replacements are added as text, not set in the parsed document, so that a case can send a
  // value of the wrong type exactly as written. A replaced key therefore stands twice, first with
  // the shipped value and then with the new one, and the case relies on the reader taking the
  // later one. The leading comma is right because the three keys set above leave the object
  // non-empty.
  std::string text = doc.dump(2);
  text.pop_back();  // the closing brace
  for (const auto& [key, value] : values) text += ",\n  \"" + key + "\": " + value;
  return text + "\n}";
}

// `games` is raw JSON and need not be a list: GamesNotAList passes a string.
std::string Games(const std::string& games) { return "{\"games\": " + games + "}"; }

// Each entry names the same clip, the one behind kClip, so a long list needs no further files on
// the server.
std::string ManyGames(int count) {
  std::string s = "[";
  for (int i = 0; i < count; ++i)
    s += std::string(i ? "," : "") + R"({"gameName": "Game )" + std::to_string(i) +
         R"(", "videoURL": "videos/bubble_barn.json", "playStoreLink": "https://play.example.com/x", "appStoreLink": ""})";
  return s + "]";
}

// Paths as Serve compares them, with the query already cut off. The clip's path is what
// videos/bubble_barn.json becomes when taken relative to the folder of the games list.
const char* kProbe = "/probe";
const char* kRemote = "/RemoteConfig.json";
const char* kGames = "/CrossPromo/CrossPromos.json";
const char* kClip = "/CrossPromo/videos/bubble_barn.json";

using Routes = std::map<std::string, Reply>;

// One way for the server to misbehave, and the parameter of the suite. A case lists just the paths
// it spoils; Serve fills in good answers for the others.
struct Case {
  // Becomes part of the test's name and of its temporary folder, so it must be unique and made of
  // letters and digits.
  const char* name;
  // Paths answered otherwise than the shipped backend would; made when the case runs, so that only
  // its own documents are ever built.
  std::function<Routes()> replies;
  // The probe is answered, so the game reaches Main.
  bool online = true;
};

// Named in test listings by its name alone.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The last field is left out where the game should reach Main. The two cases that pass false give
// the probe no HTTP answer at all, by silence or by other bytes; an HTTP error such as 503 still
// counts as an answer.
std::vector<Case> Cases() {
  // A good date for the probe cases that spoil something else, the status or the header size, so
  // that the date is not what decides them.
  const std::string probeDate = "Date: Mon, 04 Jan 2027 12:00:00 GMT\r\n";
  return {
      // the remote configuration
      {"RemoteValueNestedAHundredThousandListsDeep",
       [=] { return Routes{{kRemote, Whole("{\"interstitial_time\": " + Nested(100000, "[", "1", "]") + "}")}}; }},
      {"RemoteDocumentOfAMillionNestedObjects", [=] { return Routes{{kRemote, Whole(Nested(1000000, "{\"a\":", "1", "}"))}}; }},
      {"RemoteDocumentOfAHundredThousandNestedObjects", [=] { return Routes{{kRemote, Whole(Nested(100000, "{\"a\":", "1", "}"))}}; }},
      {"RemoteDocumentOfFiftyMegabytes",
       [=] { return Routes{{kRemote, Whole("{\"interstitial_time\": \"30\", \"padding\": \"" + std::string(50u << 20, 'x') + "\"}")}}; }},
      {"RemoteDocumentOfAHundredThousandKeys", [=] { return Routes{{kRemote, Whole(ManyKeys(100000))}}; }},
      {"RemoteDocumentOfThirtyThousandKeys", [=] { return Routes{{kRemote, Whole(ManyKeys(30000))}}; }},
      {"RemoteValuesOfTheWrongTypes",
       [=] { return Routes{{kRemote, Whole(RemoteConfig({{"interstitial_active", "1"},
                                      {"interstitial_time", "[75]"},
                                      {"interstitial_fill_time", "{\"s\": 3}"},
                                      {"rate_us_request_delay", "null"},
                                      {"coffee_break_gift_status", "\"maybe\""},
                                      {"app_open_token", "{\"token\": [1, 2]}"},
                                      {"cross_promo_is_active", "true"},
                                      {"cross_promo_game_funnel", "[0, 1]"},
                                      {"cross_promo_display_time", "1.5"},
                                      {"cross_promo_change_show_count", "false"}}))}}; }},
      {"RemoteValuesOutOfRange",
       [=] { return Routes{{kRemote, Whole(RemoteConfig({{"interstitial_time", "\"-2147483648\""},
                                      {"interstitial_fill_time", "\"1e39\""},
                                      {"rate_us_request_delay", "\"-1\""},
                                      {"cross_promo_game_funnel", "\"2147483647,-1,,x\""},
                                      {"cross_promo_display_time", "\"-5\""},
                                      {"cross_promo_cooldown", "\"0\""},
                                      {"cross_promo_long_cooldown", "\"2147483647\""},
                                      {"cross_promo_long_cooldown_cancel_count", "\"-1\""},
                                      {"cross_promo_change_show_count", "\"-2147483648\""},
                                      {"cross_promo_campaign_name", "\"" + std::string(100000, '#') + "\""},
                                      {"cross_promo_json_url", "\"file:///etc/passwd\""},
                                      {"rate_us_link_drd", "\"javascript:alert(1)\""},
                                      {"app_open_token", "\"\""}}))}}; }},
      {"RemoteValuesAtTheFastestPace",
       [=] { return Routes{{kRemote, Whole(RemoteConfig({{"interstitial_time", "\"0\""},
                                      {"interstitial_fill_time", "\"0\""},
                                      {"rate_us_request_delay", "\"0\""},
                                      {"coffee_break_loading_bar_status", "\"true\""}}))}}; }},
      {"RemoteMoneyValuesAtTheLimits",
       [=] { return Routes{{kRemote, Whole(RemoteConfig({{"interstitial_time", "\"1\""},
                                                         {"interstitial_fill_time", "\"0\""},
                                                         {"coffee_break_gift_amount", "\"-2147483648\""},
                                                         {"coffee_break_rw_button_status", "\"true\""},
                                                         {"coffee_break_rw_button_multiplier", "\"2147483647\""},
                                                         {"rewarded_active", "\"true\""}}))}}; }},
      {"RemoteGiftAtTheLargestInteger",
       [=] { return Routes{{kRemote, Whole(RemoteConfig({{"interstitial_time", "\"1\""},
                                                         {"interstitial_fill_time", "\"0\""},
                                                         {"coffee_break_gift_amount", "\"2147483647\""},
                                                         {"coffee_break_rw_button_status", "\"true\""},
                                                         {"coffee_break_rw_button_multiplier", "\"-2147483648\""}}))}}; }},
      {"RemoteDocumentCutOff", [=] { return Routes{{kRemote, Whole(RemoteConfig().substr(0, 200))}}; }},
      {"RemoteDocumentNotAnObject", [=] { return Routes{{kRemote, Whole("[\"interstitial_time\", \"30\"]")}}; }},
      {"RemoteDocumentWithBadBytes", [=] { return Routes{{kRemote, Whole("{\"interstitial_time\": \"3\xff\xfe\", \"a\": \"\\ud800\"}")}}; }},
      {"RemoteDocumentEmpty", [=] { return Routes{{kRemote, Whole("")}}; }},
      {"RemoteServerError", [=] { return Routes{{kRemote, Whole("{}", "500 Internal Server Error")}}; }},
      {"RemoteRedirectOutOfTheWeb", [=] { return Routes{{kRemote, Whole("", "302 Found", "Location: file:///etc/passwd\r\n")}}; }},
      {"RemoteRedirectForever", [=] { return Routes{{kRemote, Whole("", "302 Found", "Location: /RemoteConfig.json\r\n")}}; }},
      {"RemoteResetAfterTheHeaders", [=] { return Routes{{kRemote, ResetAfterHeaders()}}; }},
      {"RemoteBodyDrippedPastTheTimeout", [=] { return Routes{{kRemote, Dripped(RemoteConfig())}}; }},
      {"RemoteServerSilent", [=] { return Routes{{kRemote, Silent()}}; }},
      {"RemoteAnswerNotHttp", [=] { return Routes{{kRemote, Raw("hello\r\n\r\n" + std::string(1000, '\0'))}}; }},
      {"RemoteLengthThatLies",
       [=] { return Routes{{kRemote, Raw("HTTP/1.1 200 OK\r\nContent-Length: 10\r\nConnection: close\r\n\r\n" + RemoteConfig())}}; }},
      // the cross-promotion list and its clips
      {"GamesNestedAHundredThousandDeep", [=] { return Routes{{kGames, Whole(Games(Nested(100000, "[", "", "]")))}}; }},
      {"GamesOfAHundredThousand", [=] { return Routes{{kGames, Whole(Games(ManyGames(100000)))}}; }},
      {"GamesOfTheWrongTypes",
       [=] { return Routes{{kGames, Whole(Games(R"([{"gameName": 5, "videoURL": ["x"], "playStoreLink": null}, "a game", 7])"))}}; }},
      {"GamesNotAList", [=] { return Routes{{kGames, Whole(Games("\"every game\""))}}; }},
      {"GamesWithHostileAddresses",
       [=] { return Routes{{kGames, Whole(Games(R"([{"gameName": "A", "videoURL": "file:///etc/passwd", "playStoreLink": "javascript:x"},
                                 {"gameName": "B", "videoURL": "../../../../etc/passwd", "playStoreLink": ""}])"))}}; }},
      {"GamesCutOff", [=] { return Routes{{kGames, ResetAfterHeaders()}}; }},
      {"GamesDrippedPastTheTimeout", [=] { return Routes{{kGames, Dripped(Games(ManyGames(2)))}}; }},
      {"ClipNestedAHundredThousandDeep", [=] { return Routes{{kClip, Whole(Nested(100000, "{\"a\":", "1", "}"))}}; }},
      {"ClipOfFiftyMegabytes", [=] { return Routes{{kClip, Whole(std::string(50u << 20, '['))}}; }},
      {"ClipSilent", [=] { return Routes{{kClip, Silent()}}; }},
      // the connectivity probe
      {"ProbeWithoutADate", [=] { return Routes{{kProbe, Whole("ok")}}; }},
      {"ProbeWithADateBeyondAnyClock", [=] { return Routes{{kProbe, Whole("ok", "200 OK", "Date: Fri, 31 Dec 99999 23:59:59 GMT\r\n")}}; }},
      {"ProbeWithAHugeHeader",
       [=] { return Routes{{kProbe, Whole("ok", "200 OK", probeDate + "X-Padding: " + std::string(90000, 'p') + "\r\n")}}; }},
      {"ProbeServerError", [=] { return Routes{{kProbe, Whole("no", "503 Service Unavailable", probeDate)}}; }},
      {"ProbeSilent", [=] { return Routes{{kProbe, Silent()}}; }, false},
      {"ProbeAnswerNotHttp", [=] { return Routes{{kProbe, Raw("\x16\x03\x01 not http at all\r\n\r\n")}}; }, false},
  };
}

// The shipped backend, with some paths answered otherwise.
std::unique_ptr<RawServer> Serve(Routes replies) {
  // The date goes with the default probe answer, because an answer without one is a case of its
  // own.
  const std::string probeDate = "Date: Mon, 04 Jan 2027 12:00:00 GMT\r\n";
  // try_emplace leaves an existing entry alone, so a case's own reply for the probe or the
  // configuration wins over the default.
  replies.try_emplace(kProbe, Whole("ok", "200 OK", probeDate));
  // The configuration can't come straight from the shipped file like the other documents, since
  // RemoteConfig changes it to show the card at once.
  replies.try_emplace(kRemote, Whole(RemoteConfig()));
  // The handler owns the table, because the server goes on answering after this function has
  // returned.
  return std::make_unique<RawServer>([replies = std::move(replies)](const std::string& target, RawConnection& c) {
    // The query is dropped before the lookup: /probe?t=1 is looked up as /probe. Without a
    // question mark, find gives npos and the whole target is kept.
    const std::string path = target.substr(0, target.find('?'));
    if (auto it = replies.find(path); it != replies.end()) return it->second(c);
    // The leading slash has to go, as joining a path with an absolute one would throw the backend
    // folder away and keep just the second.
    const fs::path file = (BackendContent() / path.substr(1)).lexically_normal();
    const bool inside = file.string().rfind(BackendContent().lexically_normal().string(), 0) == 0;
    // Needs a regular file whose normalised path begins with the backend folder, and no .. in the
    // request. Whatever fails one of these gets the 404, including a folder.
    if (path.find("..") == std::string::npos && inside && fs::is_regular_file(file)) c.Send(HttpReply(ReadFile(file)));
    else c.Send(HttpReply("not here", "404 Not Found"));
  });
}

// ---- the game ----

struct GameRun {
  // A game that could not even be started leaves these first values in place, so it fails the
  // test's check of `exited`.
  bool exited = false;  // by itself, not by a signal
  // The exit code when `exited` is set, otherwise -1.
  int status = -1;
  bool hung = false;
  std::string out, err;
};

// The game with `args`; a run still going after `limit` is a hang (killed, and reported as such).
GameRun RunGame(const std::vector<std::string>& args, const fs::path& dir, std::chrono::seconds limit) {
  // posix_spawn takes argv[0] as the path of the program and does not search PATH, so it has to be
  // the full path.
  std::vector<std::string> all{std::string(TRAPFALL_BINARY_DIR) + "/app/trapfall"};
  all.insert(all.end(), args.begin(), args.end());
  // These pointers lead into the strings of `all`, which must not change from here until the
  // spawn. The list ends with a null pointer, as the call requires.
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Output goes to files because nobody reads it during the run: a full pipe would block the game
  // and look like a hang. The files are truncated by each run in the same folder, so their text is
  // read into the result before returning.
  const fs::path out = dir / "stdout.txt", err = dir / "stderr.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  GameRun run;
  const bool spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (!spawned) return run;
  // The steady clock is not moved by changes of the system time, which could otherwise cut the
  // limit short or stretch it.
  const auto end = std::chrono::steady_clock::now() + limit;
  int status = 0;
  // With WNOHANG, waitpid returns 0 while the game still runs, so the loop can watch the limit
  // between looks.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      // Recorded before the kill, so that death by our own SIGKILL is reported as a hang. The
      // second waitpid blocks until the process is gone, which leaves no zombie and no more writes
      // to the output files.
      run.hung = true;
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // A game ended by a signal such as SIGSEGV has no exit code: `exited` stays false and the status
  // becomes -1, which the test reports as a crash.
  run.exited = !run.hung && WIFEXITED(status);
  run.status = run.exited ? WEXITSTATUS(status) : -1;
  run.out = ReadFile(out);
  run.err = ReadFile(err);
  return run;
}

// What the player would miss: the stored preferences of progress and the saved layout.
struct Progress {
  // Holds just the keys that were found, so a key that appears or vanishes between two readings
  // makes them differ.
  nlohmann::json prefs;
  // Kept as text, so the comparison is byte for byte and even a rewrite with other spacing counts
  // as a change.
  std::string layout;
  bool operator==(const Progress&) const = default;
};

// Lets the game itself print its preferences as JSON instead of reading their stored form here.
// That is a further run in `dir` and overwrites the output files of the one before.
Progress ProgressIn(const fs::path& data, const fs::path& dir) {
  GameRun prefs = RunGame({"prefs", "--data-dir", data.string()}, dir, std::chrono::seconds(120));
  Progress p;
  // With exceptions switched off, output that is no JSON gives a discarded value, which is no
  // object, and `prefs` stays null.
  nlohmann::json all = nlohmann::json::parse(prefs.out, nullptr, false);
  if (all.is_object())
    for (const char* key : {"Level", "Money", "diamond", "ad_ticket", "has_tutorial", "current_tutorial_index"})
      if (all.contains(key)) p.prefs[key] = all[key];
  p.layout = ReadFile(data / "GameData.json");
  return p;
}

// Looks through the data folder at all depths, so a copy set aside in a subfolder is found too.
std::vector<std::string> DamagedCopies(const fs::path& data) {
  std::vector<std::string> copies;
  for (const auto& entry : fs::recursive_directory_iterator(data))
    if (entry.path().filename().string().find(".corrupt-") != std::string::npos)
      copies.push_back(entry.path().filename().string());
  return copies;
}

// Reads the unlocked kinds from the first entry of the layout's "name" list. Text that doesn't
// parse, or a missing or empty list, gives no kinds; for the layout after the second start, each
// kind held before is then reported as lost.
std::vector<int> Unlocked(const std::string& layout) {
  nlohmann::json doc = nlohmann::json::parse(layout, nullptr, false);
  std::vector<int> kinds;
  if (doc.is_object() && doc["name"].is_array() && !doc["name"].empty())
    for (const auto& k : doc["name"][0].value("unlockedTypes", nlohmann::json::array())) kinds.push_back(k.get<int>());
  return kinds;
}

class HostileServer : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    // The case name and the process id keep cases apart that run at the same time in several test
    // processes.
    dir = fs::temp_directory_path() / ("trapfall-hostile-" + std::string(GetParam().name) + "-" + std::to_string(::getpid()));
    // A folder left by an earlier failure can bear the same name when process ids repeat; its old
    // progress must not leak into this run.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    // After a failure the folder stays, with the game's data and the output of the last run, to be
    // looked into.
    if (!HasFailure()) fs::remove_all(dir);
  }

  // The arguments shared by the played runs. The fixed seed gives each run the same random start,
  // and the one-second timeout keeps the slow and silent cases short.
  GameRun Play(const RawServer& server, const fs::path& data, std::vector<std::string> more) {
    std::vector<std::string> args{"--headless", "--seed", "3", "--backend", server.Url(), "--data-dir", data.string(),
                                  "--http-timeout", "1"};
    args.insert(args.end(), more.begin(), more.end());
    // Generous: a hang is a run that never ends, not a slow machine.
    return RunGame(args, dir, std::chrono::seconds(240));
  }

  fs::path dir;
};

// Three starts share one data folder: one against a good server to make progress, then two against
// the bad one. The first bad start must leave the progress exactly as it was; the second plays on
// and may add to it but lose nothing.
TEST_P(HostileServer, TheGameRunsOnAndKeepsTheProgress) {
  const Case& c = GetParam();
  // A folder below `dir`, so that the captured output files don't lie among the game's own.
  const fs::path data = dir / "data";
  {
    // Progress made against a server that behaves: the last good values are in the snapshot.
    auto good = Serve({});
    GameRun made = Play(*good, data, {"--bot", "--seconds", "20"});
    ASSERT_TRUE(made.exited && made.status == 0) << made.err;
  }
  // The reference for both later comparisons, taken after the game has ended and written its
  // files.
  const Progress before = ProgressIn(data, dir);
  // An empty layout would equal another empty one, and the comparison below would pass without
  // having compared anything.
  ASSERT_FALSE(before.layout.empty());

  // The same server answers both starts, so the second meets the bad reply again on top of what
  // the first stored.
  auto server = Serve(c.replies());
  // First start: nothing is played, so nothing of the progress may change.
  GameRun first = Play(*server, data, {"--seconds", "4"});
  // A hung run has `exited` false as well and stops at the ASSERT below; this message tells the
  // two apart.
  EXPECT_FALSE(first.hung) << "the game hung";
  ASSERT_TRUE(first.exited) << "the game crashed\n" << first.err;
  EXPECT_EQ(first.status, 0) << first.err;
  // The scene is read from the game's output. Without an answer to its probe the game is expected
  // in Startup, and that counts as running on.
  EXPECT_NE(first.out.find(c.online ? "scene Main" : "scene Startup"), std::string::npos) << first.out << first.err;
  EXPECT_EQ(ProgressIn(data, dir), before);
  // The next start reads what the first one stored, and this time the player plays.
  GameRun second = Play(*server, data, {"--bot", "--seconds", "8"});
  EXPECT_FALSE(second.hung) << "the game hung at the next start";
  ASSERT_TRUE(second.exited) << "the game crashed at the next start\n" << second.err;
  EXPECT_EQ(second.status, 0) << second.err;
  const Progress after = ProgressIn(data, dir);
  // Playing may raise the level, so it is compared as a lower bound. A missing level counts as 1.
  EXPECT_GE(after.prefs.value("Level", 1), before.prefs.value("Level", 1));
  // Money may also be spent in play, so the earlier sum is no lower bound, but zero is:
  // RemoteMoneyValuesAtTheLimits offers a gift of -2147483648.
  EXPECT_GE(after.prefs.value("Money", 0), 0) << "money is never taken below nothing";
  // The earlier kinds must be among the later ones; equality would fail as soon as the bot unlocks
  // another.
  const std::vector<int> unlockedBefore = Unlocked(before.layout), unlockedAfter = Unlocked(after.layout);
  for (int kind : unlockedBefore)
    EXPECT_NE(std::find(unlockedAfter.begin(), unlockedAfter.end(), kind), unlockedAfter.end())
        << "the unlocked kind " << kind << " was lost\n" << after.layout;
  EXPECT_TRUE(DamagedCopies(data).empty()) << "a file of the game's own was set aside as damaged";
  // 4u << 20 is 4 MiB, or 4,194,304 bytes, so the body of over 50 million bytes may not be stored
  // whole. file_size throws when the file is missing, so this also needs the file to exist.
  EXPECT_LE(fs::file_size(data / "REMOTE_CONFIG_DATA"), 4u << 20);
}

// The generator puts the case's name in place of an index, which gives names such as
// Cases/HostileServer.TheGameRunsOnAndKeepsTheProgress/RemoteServerSilent to filter by.
INSTANTIATE_TEST_SUITE_P(Cases, HostileServer, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
