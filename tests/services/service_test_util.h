/*
 * Gives a test its own scratch directory under the system temp folder, reached through relative
 * paths and deleted on destruction.
 */
#pragma once
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace service_test {

// A fresh folder removed with the object.
struct TempDir {
  std::filesystem::path path;
  TempDir() {
    std::random_device rd;
    path = std::filesystem::temp_directory_path() / ("trapfall-svc-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path);
  }
  ~TempDir() {
    // With an error_code, a failed removal doesn't throw out of the destructor, which would
    // terminate the program.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  void Write(const std::string& rel, const std::string& text) const {
    // ofstream creates no directories, so "a/b.txt" needs "a" made first.
    std::filesystem::create_directories((path / rel).parent_path());
    std::ofstream(path / rel, std::ios::binary) << text;
  }
  std::string Read(const std::string& rel) const {
    // A file that can't be opened reads as an empty string; Exists tells the cases apart.
    std::ifstream in(path / rel, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool Exists(const std::string& rel) const { return std::filesystem::exists(path / rel); }
};

}  // namespace service_test
