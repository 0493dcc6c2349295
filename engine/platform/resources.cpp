/*
 * Turns names relative to a root folder into asset objects, reading JSON and text files and
 * keeping each loaded one in a single cache that owns it. A request is checked and normalised
 * first, then looked up in the cache, and read from disk on a miss. JSON text is checked for
 * depth, parsed, and passed to the registry, which picks a reader by the file's "type" member.
 * Folder loads build the same cache keys as single loads, so both hand out the same pointers.
 * Failed loads are not cached, so asking again reads the file and logs again.
 */
#include "engine/platform/resources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/platform/log.h"
#include "engine/platform/resource_file.h"

namespace engine {

namespace {

std::string Quote(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Deeper nesting would make recursive walks over the parsed value (readers, dumps) overflow the stack.
bool NestedDeeperThan(std::string_view text, int limit) {
    // Scans the raw text before any parsing, so malformed input must be tolerated too: unbalanced
    // closers just drive the count below zero. With limit 1, "[[1]]" is refused at its second
    // bracket, while "[1],[2]" passes because the count returns to zero in between.
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            // An escape covers exactly one character. In a string that ends with two backslashes
            // the second is the escaped one, so the quote after it still closes the string;
            // otherwise the brackets that follow would go uncounted.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

}  // namespace

// Virtual, because the cache deletes derived assets through pointers to Asset.
Asset::~Asset() = default;

// An unregistered type gives an empty string, which ReportWrongType takes as its cue for vaguer
// wording. A type registered under two names reports the later one.
std::string AssetTypes::NameOf(std::type_index type) const {
    auto it = typeNames_.find(type);
    return it == typeNames_.end() ? std::string() : it->second;
}

// Writes `error` only on failure. A reader that returns false arrives here as a null asset, and
// one that throws is caught, so a bad file becomes a message for ParseJsonFile to log.
std::unique_ptr<Asset> AssetTypes::Create(std::string_view typeName, const nlohmann::json& json,
                                          std::string& error) const {
    auto it = factories_.find(typeName);
    if (it == factories_.end()) {
        error = "the type " + Quote(typeName) + " is not registered";
        return nullptr;
    }
    try {
        std::unique_ptr<Asset> asset = it->second(json);
        if (!asset) error = "the reader of " + Quote(typeName) + " rejected it";
        return asset;
    } catch (const std::exception& e) {
        error = "the reader of " + Quote(typeName) + " failed: " + e.what();
    } catch (...) {
        error = "the reader of " + Quote(typeName) + " failed";
    }
    return nullptr;
}

// The registry is held by reference: it must outlive this object, and types registered after
// construction are found as well.
Resources::Resources(std::filesystem::path root, const AssetTypes& types) : root_(std::move(root)), types_(types) {}

Resources::~Resources() = default;

// Gives the one normal spelling of a path that cache keys are built from, or none after logging
// why it was refused. "Levels//./Level 3/" becomes "Levels/Level 3". It works on the text alone
// and does not look at the disk.
std::optional<std::filesystem::path> Resources::Resolve(std::string_view relative, bool allowRoot) const {
    auto refuse = [&](const char* why) -> std::optional<std::filesystem::path> {
        LogError("resources: refused the path " + Quote(relative) + " (" + why + ")");
        return std::nullopt;
    };
    // The system's file calls stop at a NUL, so the name opened would be shorter than the name
    // checked.
    if (relative.find('\0') != std::string_view::npos) return refuse("holds a NUL character");
    std::filesystem::path path(relative);
    // Joining an absolute path to the root with "/" would discard the root.
    if (path.has_root_path()) return refuse("absolute");
    // Must come before normalising, which would fold "Levels/../Fonts" into "Fonts" and hide the
    // step up.
    for (const auto& part : path) {
        if (part == "..") return refuse("climbs out of the resources folder");
    }
    std::filesystem::path normal = path.lexically_normal();
    // Normalising "./" gives ".", so this makes it and "" the same empty path, which stands for
    // the root folder.
    if (normal == ".") normal.clear();
    if (!normal.empty() && !normal.has_filename()) normal = normal.parent_path();  // "Levels/" names the folder
    if (normal.empty() && !allowRoot) return refuse("empty");
    return normal;
}

// Does its own path checks because Resolve logs each refusal and this query must stay silent. A
// cached asset counts even if its file has since gone, and a disk error counts as absent.
bool Resources::Exists(std::string_view path) const {
    std::string exact = std::string(path) + ".json";
    if (cache_.find(exact) != cache_.end()) return true;
    if (path.empty() || path.find('\0') != std::string_view::npos) return false;
    std::filesystem::path relative(path);
    if (relative.has_root_path()) return false;
    for (const auto& part : relative)
        if (part == "..") return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(root_ / (relative.lexically_normal().generic_string() + ".json"), ec);
}

Asset* Resources::LoadJson(std::string_view path) {
    // Cache keys are valid normal paths, so a path spelled exactly like one needs no checking.
    std::string exact = std::string(path) + ".json";
    if (auto it = cache_.find(exact); it != cache_.end()) return it->second.get();
    std::optional<std::filesystem::path> relative = Resolve(path, false);
    if (!relative) return nullptr;
    std::string key = relative->generic_string() + ".json";
    // Second lookup, now under the normal spelling: "Levels//Level 3" misses above but finds
    // "Levels/Level 3.json" here. Without it the file would be parsed again.
    if (auto it = cache_.find(key); it != cache_.end()) return it->second.get();
    return ParseJsonFile(key, root_ / key, relative->filename().string());
}

const TextAsset* Resources::LoadText(std::string_view path) {
    std::optional<std::filesystem::path> relative = Resolve(path, false);
    if (!relative) return nullptr;
    std::string base = relative->generic_string();
    std::string name = relative->filename().string();
    std::string textKey = base + ".txt";
    // The unchecked cast relies on ".txt" keys being filled only through ReadTextFile, which
    // creates nothing but TextAsset.
    if (auto it = cache_.find(textKey); it != cache_.end()) return static_cast<const TextAsset*>(it->second.get());
    std::error_code ec;
    if (std::filesystem::is_regular_file(root_ / textKey, ec)) {
        return static_cast<const TextAsset*>(ReadTextFile(textKey, root_ / textKey, name));
    }
    // A JSON file read as plain text (record lists shipped as data); cached apart from its typed form.
    std::string jsonKey = base + ".json";
    // LoadJson's keys end in ".json", so this suffix can never match one of them, and the cast
    // below never meets a typed asset.
    std::string rawKey = jsonKey + "\n(text)";
    if (auto it = cache_.find(rawKey); it != cache_.end()) return static_cast<const TextAsset*>(it->second.get());
    if (std::filesystem::is_regular_file(root_ / jsonKey, ec)) {
        return static_cast<const TextAsset*>(ReadTextFile(rawKey, root_ / jsonKey, name));
    }
    LogError("resources: no text asset " + Quote(base) + " (looked for " + Quote(textKey) + " and " +
             Quote(jsonKey) + " under " + Quote(root_.string()) + ")");
    return nullptr;
}

bool Resources::ListFolder(std::string_view folder, const std::filesystem::path& relative,
                           std::vector<FolderEntry>& entries) const {
    std::error_code ec;
    std::filesystem::directory_iterator it(root_ / relative, ec);
    if (ec) {
        LogError("resources: cannot list the folder " + Quote(folder) + ": " + ec.message());
        return false;
    }
    // A failed increment turns the iterator into the end one, so the loop stops. Entries gathered
    // up to then are kept, and the folder still counts as listed after the log line below.
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::filesystem::path& file = it->path();
        std::string extension = file.extension().string();
        std::string stem = file.stem().string();
        // Hidden files are editor and version-control leftovers.
        if (stem.empty() || stem.front() == '.') continue;
        if (extension != ".json" && extension != ".txt") continue;
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        entries.push_back({std::move(stem), std::move(extension)});
    }
    if (ec) LogError("resources: cannot list the folder " + Quote(folder) + ": " + ec.message());
    // Directory order is unspecified, so sorting makes it repeatable. The comparison is by
    // character, not by number: "Level 10" comes before "Level 2". For equal stems, ".json" comes
    // before ".txt".
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
        return a.stem != b.stem ? a.stem < b.stem : a.extension < b.extension;
    });
    return true;
}

// A refused or unlistable folder gives an empty list, the same as a folder without JSON files. A
// listed name may still fail to load, since no content is checked.
std::vector<std::string> Resources::JsonNames(std::string_view folder) const {
    std::vector<std::string> names;
    std::optional<std::filesystem::path> relative = Resolve(folder, true);
    std::vector<FolderEntry> entries;
    if (!relative || !ListFolder(folder, *relative, entries)) return names;
    for (FolderEntry& entry : entries)
        if (entry.extension == ".json") names.push_back(std::move(entry.stem));
    return names;
}

MemberRead Resources::ReadMember(std::string_view path, std::string_view member, nlohmann::json& out) const {
    nlohmann::json found;
    const MemberRead read = ReadMembers(path, {member}, found);
    // Found means the one requested member is in the object, so begin() is valid. In the other
    // cases the caller's `out` keeps its old value.
    if (read == MemberRead::Found) out = std::move(found.begin().value());
    return read;
}

// An absent member does not stop the search: asking for "a" and "b" in a file holding only "b"
// returns Absent with "b" in `out`. A failure stops at once and leaves in `out` what was found
// before it.
MemberRead Resources::ReadMembers(std::string_view path, std::initializer_list<std::string_view> members,
                                  nlohmann::json& out) const {
    out = nlohmann::json::object();
    std::optional<std::filesystem::path> relative = Resolve(path, false);
    if (!relative) return MemberRead::Failed;
    const std::string shown = relative->generic_string();
    const std::filesystem::path file = root_ / (shown + ".json");
    std::optional<std::string> text = ReadResourceFile(file);
    if (!text) {
        LogError("resources: cannot read " + Quote(shown) + ": no such file " + Quote(file.string()));
        return MemberRead::Failed;
    }
    MemberRead all = MemberRead::Found;
    for (std::string_view member : members) {
        nlohmann::json value;
        std::string error;
        switch (ReadJsonMember(*text, member, kMaxDepth, value, error)) {
            case MemberRead::Found: out[std::string(member)] = std::move(value); break;
            case MemberRead::Absent: all = MemberRead::Absent; break;
            case MemberRead::Failed:
                LogError("resources: cannot read " + Quote(shown) + ": " + error);
                return MemberRead::Failed;
        }
    }
    return all;
}

std::vector<Asset*> Resources::LoadFolder(std::string_view folder) {
    std::vector<Asset*> assets;
    std::optional<std::filesystem::path> relative = Resolve(folder, true);
    if (!relative) return assets;
    std::vector<FolderEntry> entries;
    if (!ListFolder(folder, *relative, entries)) return assets;

    // The root gets no prefix, because a key such as "/Level.json" would be absolute and would
    // replace the root when joined to it.
    std::string prefix = relative->empty() ? std::string() : relative->generic_string() + "/";
    for (const FolderEntry& entry : entries) {
        std::string key = prefix + entry.stem + entry.extension;
        Asset* asset = nullptr;
        if (auto cached = cache_.find(key); cached != cache_.end()) {
            asset = cached->second.get();
        } else if (entry.extension == ".json") {
            asset = ParseJsonFile(key, root_ / key, entry.stem);
        } else {
            asset = ReadTextFile(key, root_ / key, entry.stem);
        }
        // The reading functions have already logged a failure, so one bad file costs only its own
        // entry.
        if (asset) assets.push_back(asset);
    }
    return assets;
}

Asset* Resources::ParseJsonFile(const std::string& key, const std::filesystem::path& file, std::string_view name) {
    // Relies on callers passing a key that ends in ".json", which is five characters long.
    std::string shown = key.substr(0, key.size() - 5);  // without ".json"
    auto fail = [&](const std::string& why) -> Asset* {
        LogError("resources: cannot load " + Quote(shown) + ": " + why);
        return nullptr;
    };
    std::optional<std::string> text = ReadResourceFile(file);
    if (!text) return fail("no such file " + Quote(file.string()));
    // Has to precede the parse, so that an overly deep value is never built.
    if (NestedDeeperThan(*text, kMaxDepth)) return fail("nested deeper than " + std::to_string(kMaxDepth) + " levels");

    nlohmann::json json;
    try {
        json = nlohmann::json::parse(*text);
    } catch (const std::exception& e) {
        return fail(std::string("not valid JSON: ") + e.what());
    }
    if (!json.is_object()) return fail("not a JSON object");
    auto type = json.find("type");
    // The string check is needed because get_ref throws on another kind of value, and that call is
    // outside the try block.
    if (type == json.end() || !type->is_string()) return fail("no \"type\" member naming its asset type");

    std::string error;
    std::unique_ptr<Asset> asset = types_.Create(type->get_ref<const std::string&>(), json, error);
    if (!asset) return fail(error);
    // Set after the reader has run, so the file name replaces whatever name the reader stored.
    asset->name = std::string(name);
    // Taken before the move; the object stays at the same address when the cache takes ownership.
    // Callers look the key up first, since emplace would not replace an existing entry.
    Asset* loaded = asset.get();
    cache_.emplace(key, std::move(asset));
    return loaded;
}

// `key` and `file` can differ: raw JSON text is cached under its suffixed key but read from the
// plain ".json" file. An empty file is a valid asset with empty text, not a failure.
Asset* Resources::ReadTextFile(const std::string& key, const std::filesystem::path& file, std::string_view name) {
    std::optional<std::string> text = ReadResourceFile(file);
    if (!text) {
        LogError("resources: cannot read the text asset " + Quote(file.string()));
        return nullptr;
    }
    auto asset = std::make_unique<TextAsset>();
    asset->name = std::string(name);
    asset->text = std::move(*text);
    Asset* loaded = asset.get();
    cache_.emplace(key, std::move(asset));
    return loaded;
}

void Resources::ReportWrongType(std::string_view path, const Asset& asset, const std::string& wanted) const {
    // Asset is polymorphic, so typeid on the reference yields the object's actual class rather
    // than Asset itself.
    std::string actual = types_.NameOf(std::type_index(typeid(asset)));
    LogError("resources: " + Quote(path) + " is " + (actual.empty() ? "an asset" : "of type " + Quote(actual)) +
             ", not " + (wanted.empty() ? "of the requested type" : Quote(wanted)));
}

}  // namespace engine
