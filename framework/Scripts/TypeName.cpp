/*
 * Turns the compiler's encoded type name into readable text and strips the enclosing scopes,
 * falling back to the raw name when demangling fails.
 */
#include "framework/Scripts/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace Tandrel {

std::string ShortTypeName(const std::type_info& type) {
  int status = 0;
  // The demangler allocates its result with malloc, hence std::free as the deleter.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   std::free);
  std::string name = status == 0 && demangled ? demangled.get() : type.name();
  size_t template_start = name.find('<');
  // Searching backwards from the first '<' ignores any "::" inside template arguments:
  // "a::Box<b::Item>" becomes "Box<b::Item>".
  size_t cut = name.rfind("::", template_start == std::string::npos ? std::string::npos : template_start);
  return cut == std::string::npos ? name : name.substr(cut + 2);
}

}  // namespace Tandrel
