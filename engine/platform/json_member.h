#pragma once
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace engine {

enum class MemberRead { Found, Absent, Failed };

// One top-level member of the JSON object in `text`, parsed only as far as the text must be read to
// know it: the members before it are lexed and dropped, nothing after it is read. Failed (the reason
// in `error`) when the text is not a JSON object up to there or nests deeper than `maxDepth`.
// Where a member name repeats, the first one counts.
MemberRead ReadJsonMember(std::string_view text, std::string_view member, int maxDepth, nlohmann::json& out,
                          std::string& error);

}  // namespace engine
