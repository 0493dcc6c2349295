#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/platform/json_member.h"

namespace engine {

// Designer data loaded from the resources folder. `name` is the file name without extension.
class Asset {
public:
    std::string name;

    virtual ~Asset();
    virtual std::unique_ptr<Asset> Clone() const = 0;
};

// Gives Derived its Clone(): `struct LevelData : CloneableAsset<LevelData> { ... };`.
template <class Derived, class Base = Asset>
class CloneableAsset : public Base {
public:
    std::unique_ptr<Asset> Clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

// A ".txt" file (or the raw text of a ".json" file, see Resources::LoadText).
class TextAsset : public CloneableAsset<TextAsset> {
public:
    std::string text;
};

// The registry of asset types: the "type" member of an asset file names one of them, and its
// reader fills a default-constructed object from the file's JSON object.
class AssetTypes {
public:
    // The reader gets the whole object (with its "type" member); false or an exception rejects the file.
    template <class T>
    void Register(std::string typeName, std::function<bool(const nlohmann::json&, T&)> reader) {
        static_assert(std::is_base_of_v<Asset, T>, "asset types derive from engine::Asset");
        static_assert(std::is_default_constructible_v<T>, "asset types are default-constructible");
        typeNames_.insert_or_assign(std::type_index(typeid(T)), typeName);
        factories_.insert_or_assign(std::move(typeName), [reader = std::move(reader)](const nlohmann::json& json) {
            auto asset = std::make_unique<T>();
            std::unique_ptr<Asset> result;
            if (reader(json, *asset)) result = std::move(asset);
            return result;
        });
    }

    bool Has(std::string_view typeName) const { return factories_.find(typeName) != factories_.end(); }
    // The registered name of T, empty when T was not registered.
    template <class T>
    std::string NameOf() const {
        return NameOf(std::type_index(typeid(T)));
    }
    std::string NameOf(std::type_index type) const;

    // Reads one asset; none with the reason in `error` (never throws).
    std::unique_ptr<Asset> Create(std::string_view typeName, const nlohmann::json& json, std::string& error) const;

private:
    using Factory = std::function<std::unique_ptr<Asset>(const nlohmann::json&)>;
    std::map<std::string, Factory, std::less<>> factories_;
    std::map<std::type_index, std::string> typeNames_;
};

// Loads and caches the assets under one root folder. Paths are relative and without extension
// ("Levels/Level 3"). Assets live as long as this object; loading twice gives the same pointer.
// Every failure gives nullptr (or skips the file) with a log line.
class Resources {
public:
    // JSON deeper than this is refused.
    static constexpr int kMaxDepth = 512;

    Resources(std::filesystem::path root, const AssetTypes& types);
    ~Resources();

    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

    const std::filesystem::path& Root() const { return root_; }

    // "<path>.json" as a T (or a type derived from T).
    template <class T>
    T* Load(std::string_view path) {
        Asset* asset = LoadJson(path);
        if (!asset) return nullptr;
        T* typed = dynamic_cast<T*>(asset);
        if (!typed) ReportWrongType(path, *asset, types_.NameOf<T>());
        return typed;
    }

    // Every asset directly in the folder ("" is the root) that is a T, in sorted file-name order.
    // Files that cannot be read are logged and skipped; assets of other types are skipped.
    template <class T>
    std::vector<T*> LoadAll(std::string_view folder) {
        std::vector<T*> result;
        for (Asset* asset : LoadFolder(folder)) {
            if (T* typed = dynamic_cast<T*>(asset)) result.push_back(typed);
        }
        return result;
    }

    // True when "<path>.json" is in the cache or on disk; never logs.
    bool Exists(std::string_view path) const;

    // The names of the ".json" assets directly in the folder, in LoadAll's order; nothing is read.
    std::vector<std::string> JsonNames(std::string_view folder) const;

    // One top-level member of "<path>.json" into `out`, the file parsed only as far as that member
    // and nothing cached: for a few values of a file whose whole asset is not needed (yet).
    // Failed with a log line when the file cannot be read or is not a JSON object up to the member.
    MemberRead ReadMember(std::string_view path, std::string_view member, nlohmann::json& out) const;
    // Several top-level members from one read of the file: `out` becomes an object of those found.
    // Found when all are there, Absent when some are not.
    MemberRead ReadMembers(std::string_view path, std::initializer_list<std::string_view> members,
                           nlohmann::json& out) const;

    // "<path>.txt", else the raw text of "<path>.json".
    const TextAsset* LoadText(std::string_view path);

    // Non-template work behind Load and LoadAll.
    Asset* LoadJson(std::string_view path);
    std::vector<Asset*> LoadFolder(std::string_view folder);

private:
    struct FolderEntry {
        std::string stem;
        std::string extension;
    };
    // The folder's asset files (".json" and ".txt", no hidden ones), sorted; false when it cannot be listed.
    bool ListFolder(std::string_view folder, const std::filesystem::path& relative,
                    std::vector<FolderEntry>& entries) const;
    std::optional<std::filesystem::path> Resolve(std::string_view relative, bool allowRoot) const;
    void ReportWrongType(std::string_view path, const Asset& asset, const std::string& wanted) const;
    Asset* ParseJsonFile(const std::string& key, const std::filesystem::path& file, std::string_view name);
    Asset* ReadTextFile(const std::string& key, const std::filesystem::path& file, std::string_view name);

    std::filesystem::path root_;
    const AssetTypes& types_;
    // Keyed by relative path with extension.
    std::map<std::string, std::unique_ptr<Asset>, std::less<>> cache_;
};

}  // namespace engine
