#pragma once
#include <string>
#include <typeinfo>

namespace Tandrel {

// A type's own name without its namespace ("GameDataController"), for messages.
std::string ShortTypeName(const std::type_info& type);

}  // namespace Tandrel
