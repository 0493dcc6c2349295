#pragma once
#include <string>

namespace engine {

// A system library opened at run time by name, and kept open for the life of the process
// (threads it starts run its code, and handles it made live on). Functions are looked up by name;
// a library that cannot be opened, or the first function it lacks, becomes the error.
class SharedLibrary {
 public:
  explicit SharedLibrary(const char* soname);

  template <typename F>
  SharedLibrary& Find(F& out, const char* name) {
    out = reinterpret_cast<F>(Symbol(name));
    return *this;
  }
  // A function the caller can do without: missing, it stays null and is no error.
  template <typename F>
  SharedLibrary& FindOptional(F& out, const char* name) {
    out = reinterpret_cast<F>(handle_ ? OptionalSymbol(name) : nullptr);
    return *this;
  }

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  void* Symbol(const char* name);
  void* OptionalSymbol(const char* name);

  const char* soname_;
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace engine
