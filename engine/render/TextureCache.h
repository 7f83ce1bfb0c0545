// Textures loaded from picture files, shared by path. The director's "purge cached data" drops
// the entries nothing else uses any more.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "core/Ref.h"
#include "render/Texture.h"

namespace petal {

class TextureCache {
public:
    // The cache. purgeUnused is registered as a director purge hook (again after a director reset,
    // at the next load).
    static TextureCache* getInstance();

    // The texture of a picture file (resolved through FileUtils); null when it cannot be loaded.
    RefPtr<Texture> addImage(const std::string& path);
    // Loads the pictures of `paths` that are not cached yet, as addImage would, but decodes them
    // side by side on up to kPreloadThreads short-lived threads (joined before it returns); the
    // files are read and the textures made on the calling thread. A picture that cannot be read
    // or decoded is left out without a log line: addImage reports it when it is asked for.
    void preload(const std::vector<std::string>& paths);
    static constexpr unsigned kPreloadThreads = 4;
    // The cached texture of a path, without loading.
    RefPtr<Texture> getTextureForKey(const std::string& path) const;
    // Reloads the picture of a cached path into its texture (same object).
    bool reloadTexture(const std::string& path);
    // The paths cached (in no particular order), and forgetting one (the next addImage loads it).
    std::vector<std::string> keys() const;
    void removeTextureForKey(const std::string& path) { textures_.erase(path); }

    // Drops every entry that only the cache still holds.
    void purgeUnused();
    void removeAll();
    size_t size() const { return textures_.size(); }

private:
    TextureCache() = default;
    void registerPurgeHook();
    int hookId_ = -1;
    std::unordered_map<std::string, RefPtr<Texture>> textures_;
};

}  // namespace petal
