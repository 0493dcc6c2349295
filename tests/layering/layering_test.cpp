// The tree's layers as a table of arrows between its top folders. A file may include headers of
// its own folder and of every folder its folder's arrows reach; the siblings game, ads and modules
// reach none of each other, and the engine reaches nothing. Each library links to exactly the
// folders its arrows name, and each arrow is used by an include.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Folders = std::set<std::string>;

const std::map<std::string, Folders> kArrows = {
    {"app", {"content"}},
    {"content", {"game", "ads", "modules"}},
    {"game", {"framework"}},
    {"ads", {"sdk"}},
    {"modules", {"sdk"}},
    {"sdk", {"framework"}},
    {"framework", {"services", "engine"}},
    {"services", {"engine"}},
    {"engine", {}},
};

Folders Reach(const std::string& folder) {
  Folders reached;
  std::vector<std::string> todo{folder};
  while (!todo.empty()) {
    const std::string at = todo.back();
    todo.pop_back();
    for (const std::string& next : kArrows.at(at))
      if (reached.insert(next).second) todo.push_back(next);
  }
  return reached;
}

struct Include {
  std::string file;
  int line = 0;
  std::string from, to;
};

// Every #include "top/..." of a source below the layer folders, where top is a folder of the tree
// (a layer, or one such as tests/ that no layer may include); other quoted includes (headers of
// libraries, files beside the source) left out.
std::vector<Include> Includes() {
  static const std::regex kInclude(R"(^\s*#\s*include\s*"([a-z_]+)/)");
  std::vector<Include> found;
  const fs::path root = TRAPFALL_SOURCE_DIR;
  for (const auto& [folder, arrows] : kArrows) {
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".c")) continue;
      std::ifstream in(entry.path());
      std::string text;
      std::smatch m;
      for (int line = 1; std::getline(in, text); ++line)
        if (std::regex_search(text, m, kInclude) && fs::is_directory(root / m[1].str()))
          found.push_back({fs::relative(entry.path(), root).string(), line, folder, m[1].str()});
    }
  }
  return found;
}

TEST(Layering, EveryIncludeFollowsTheArrows) {
  const std::vector<Include> includes = Includes();
  ASSERT_GT(includes.size(), 1000u) << "the sources were not found below " << TRAPFALL_SOURCE_DIR;
  std::map<std::string, Folders> reach;
  for (const auto& [folder, arrows] : kArrows) reach[folder] = Reach(folder);
  for (const Include& i : includes) {
    const std::string where = i.file + ":" + std::to_string(i.line) + ": " + i.from + " includes " + i.to;
    if (!kArrows.count(i.to)) ADD_FAILURE() << where << ", which is no layer";
    else if (i.to != i.from && !reach[i.from].count(i.to)) ADD_FAILURE() << where << ", which it may not reach";
  }
}

TEST(Layering, EveryArrowIsUsedByAnInclude) {
  std::set<std::pair<std::string, std::string>> used;
  for (const Include& i : Includes()) used.insert({i.from, i.to});
  for (const auto& [folder, arrows] : kArrows)
    for (const std::string& to : arrows)
      if (!used.count({folder, to})) ADD_FAILURE() << folder << " -> " << to << " is in the table but no include uses it";
}

TEST(Layering, EachLibraryLinksToTheFoldersOfItsArrows) {
  // Written at configure time: one line per library, "name:linked;linked;...".
  std::ifstream in(fs::path(TRAPFALL_BINARY_DIR) / "layer_links.txt");
  ASSERT_TRUE(in) << "no layer_links.txt in " << TRAPFALL_BINARY_DIR;
  std::map<std::string, Folders> linked;
  std::string line;
  while (std::getline(in, line)) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    Folders& to = linked[line.substr(0, colon)];
    std::stringstream list(line.substr(colon + 1));
    for (std::string item; std::getline(list, item, ';');)
      if (kArrows.count(item)) to.insert(item);
  }
  for (const auto& [folder, arrows] : kArrows) {
    ASSERT_TRUE(linked.count(folder)) << folder << " is missing from layer_links.txt";
    EXPECT_EQ(linked[folder], arrows) << "the libraries " << folder << " links to";
  }
}

}  // namespace
