#include "app/run_game.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

extern char** environ;

namespace app_test {

int RunProgram(const std::vector<std::string>& args, const std::optional<std::filesystem::path>& out) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (out) posix_spawn_file_actions_addopen(&actions, 1, out->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const char* XvfbRun() {
  for (const char* c : {"/usr/bin/xvfb-run", "/usr/local/bin/xvfb-run"})
    if (access(c, X_OK) == 0) return c;
  return nullptr;
}

std::string GamePath() { return std::string(TRAPFALL_BINARY_DIR) + "/app/trapfall"; }

bool Picture::Load(const std::filesystem::path& png) {
  int channels = 0;
  unsigned char* data = stbi_load(png.c_str(), &w, &h, &channels, 3);
  if (!data) return false;
  rgb.assign(data, data + static_cast<size_t>(w) * h * 3);
  stbi_image_free(data);
  return true;
}

const unsigned char* Picture::At(double fx, double fy) const {
  int x = std::clamp(static_cast<int>(fx * w), 0, w - 1), y = std::clamp(static_cast<int>(fy * h), 0, h - 1);
  return &rgb[static_cast<size_t>((y * w + x) * 3)];
}

}  // namespace app_test
