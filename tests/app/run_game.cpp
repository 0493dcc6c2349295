/*
 * Runs programs for the tests and reads back what they leave. RunProgram blocks until its process
 * ends, while Backend keeps a server running for the object's lifetime and polls the server's
 * output file, through ReadFile, for its address. CopyBackend prepares a content folder such a
 * server can be given. Picture loads a PNG into tightly packed RGB bytes, which At and Share
 * address by fractions, so checks do not depend on the picture's size.
 */
#include "app/run_game.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

extern char** environ;

namespace app_test {

int RunProgram(const std::vector<std::string>& args, const std::optional<std::filesystem::path>& out,
               const std::optional<std::filesystem::path>& err) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (out) posix_spawn_file_actions_addopen(&actions, 1, out->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (err) posix_spawn_file_actions_addopen(&actions, 2, err->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  // argv[0] must be a path, as PATH is not searched. A stream without a file is inherited from the
  // test.
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  // Death by a signal gives -1, the same as a failed start.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Backend::Backend(const std::filesystem::path& content, const std::filesystem::path& out) {
  const std::string program = std::string(TRAPFALL_BINARY_DIR) + "/app/trapfall-backend";
  std::vector<std::string> args{program, "--content", content.string()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  // On failure pid_ stays 0, so the wait below is skipped and url_ stays empty.
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) pid_ = pid;
  posix_spawn_file_actions_destroy(&actions);
  // Its first line: "listening on http://127.0.0.1:PORT". Waited for until it comes or the server
  // ends; the limit only guards against one that hangs before listening, however slow the machine.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (pid_ && url_.empty() && std::chrono::steady_clock::now() < limit) {
    const std::string text = ReadFile(out);
    const size_t at = text.find("listening on ");
    // Stays npos while the text or its newline is missing, so an unfinished line is read again on
    // the next turn.
    const size_t end = at == std::string::npos ? at : text.find('\n', at);
    if (end != std::string::npos) {
      url_ = text.substr(at + 13, end - at - 13);
    } else if (int status = 0; waitpid(pid_, &status, WNOHANG) == pid_) {
      // waitpid has just reaped the ended server. Clearing the id ends the loop and keeps the
      // destructor from signalling a process that is gone.
      pid_ = 0;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
}

Backend::~Backend() {
  if (!pid_) return;
  kill(pid_, SIGTERM);
  int status = 0;
  // Waiting leaves no zombie, and the server is gone before the test continues.
  waitpid(pid_, &status, 0);
}

void CopyBackend(const std::filesystem::path& to, const std::vector<std::pair<std::string, std::string>>& remoteValues) {
  std::filesystem::copy(std::filesystem::path(TRAPFALL_SOURCE_DIR) / "resources/backend", to,
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  nlohmann::ordered_json config = nlohmann::ordered_json::parse(ReadFile(to / "RemoteConfig.json"));
  // A key the document lacks is added. ordered_json keeps the other keys in their order.
  for (const auto& [key, value] : remoteValues) config[key] = value;
  std::ofstream(to / "RemoteConfig.json") << config.dump(2);
}

std::string ReadFile(const std::filesystem::path& file) {
  std::ostringstream text;
  // A file that cannot be opened inserts nothing, so the result is empty text and not an error.
  text << std::ifstream(file).rdbuf();
  return text.str();
}

const char* XvfbRun() {
  for (const char* c : {"/usr/bin/xvfb-run", "/usr/local/bin/xvfb-run"})
    if (access(c, X_OK) == 0) return c;
  return nullptr;
}

std::string GamePath() { return std::string(TRAPFALL_BINARY_DIR) + "/app/trapfall"; }

bool Picture::Load(const std::filesystem::path& png) {
  int channels = 0;
  // The 3 asks for RGB whatever the file holds; channels receives the file's own count and is not
  // used.
  unsigned char* data = stbi_load(png.c_str(), &w, &h, &channels, 3);
  if (!data) return false;
  rgb.assign(data, data + static_cast<size_t>(w) * h * 3);
  stbi_image_free(data);
  return true;
}

const unsigned char* Picture::At(double fx, double fy) const {
  // The clamp keeps the far edge inside: at a width of 400, fx = 1.0 gives 400 and becomes 399.
  // The picture must be loaded, and the pointer returned is good only until rgb changes.
  int x = std::clamp(static_cast<int>(fx * w), 0, w - 1), y = std::clamp(static_cast<int>(fy * h), 0, h - 1);
  return &rgb[static_cast<size_t>((y * w + x) * 3)];
}

double Picture::Share(double x0, double y0, double x1, double y1,
                      const std::function<bool(const unsigned char*)>& test) const {
  int n = 0, all = 0;
  // The box is not clamped, so its fractions must lie within 0 to 1; the end row and column are
  // left out. A whole 12 by 12 picture is sampled at 0, 3, 6 and 9 each way, and 4 passes of 16
  // give 0.25.
  for (int y = static_cast<int>(y0 * h); y < static_cast<int>(y1 * h); y += 3)
    for (int x = static_cast<int>(x0 * w); x < static_cast<int>(x1 * w); x += 3, ++all)
      n += test(&rgb[static_cast<size_t>((y * w + x) * 3)]);
  // A box too small to hold a sample gives 0 instead of dividing by zero.
  return all ? static_cast<double>(n) / all : 0;
}

}  // namespace app_test
