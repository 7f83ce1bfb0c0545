// The settings store: persistent boolean, integer and string values by key, kept in one file
// ("settings.json") in the user's data folder.
//
// Every set is durable: the whole store is written to a temporary file, flushed to disk and
// renamed over the old file, so a crash leaves either the old or the new state. A missing file
// reads as defaults. A corrupt one (not a JSON object, over 4 MiB) reads as defaults, is reported
// once and, at the next write, kept as "settings.json.corrupt" (replacing an earlier copy) before
// the new file takes its place. A file that exists but cannot be read (it cannot be opened for any
// reason other than not being there, or reading it fails) is reported once, and the store then
// keeps its values in memory only: that file is never written over. A get of a key stored with
// another type gives the default. Opening the store removes the temporary files of writers that
// were killed before their rename (only those of processes that are no longer running).
// Data folder: setDataDir(dir) if called; else $XDG_DATA_HOME/<app name>, or
// ~/.local/share/<app name>.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <optional>
#include <variant>

namespace petal {

class Settings {
public:
    static Settings* getInstance();

    // Used to build the default data folder (default "petal").
    void setAppName(std::string name);
    // Uses this folder from now on (created if missing); the store is read again from it.
    void setDataDir(std::string dir);
    // The folder in use.
    std::string getDataDir();
    // The path of the store file.
    std::string getFilePath();

    bool getBool(const std::string& key, bool def = false);
    void setBool(const std::string& key, bool v);
    int getInt(const std::string& key, int def = 0);
    void setInt(const std::string& key, int v);
    std::string getString(const std::string& key, const std::string& def = "");
    void setString(const std::string& key, const std::string& v);
    bool hasKey(const std::string& key);
    void removeKey(const std::string& key);

    // False if the last write failed or was not made because the file cannot be read (the value is
    // kept in memory; logged).
    bool lastWriteSucceeded() const { return lastWriteOk_; }
    // Forgets the in-memory state; the next access reads the file again (tests).
    void reload();

private:
    Settings() = default;
    using Value = std::variant<bool, int64_t, std::string>;
    void ensureLoaded();
    void store(const std::string& key, Value v);
    bool write();

    std::string appName_ = "petal";
    std::string dataDir_;
    bool loaded_ = false;
    bool fileNeedsRepair_ = false;
    bool keepCorrupt_ = false;  // the file on disk is corrupt: keep it aside when replacing it
    bool unreadable_ = false;   // the file exists but cannot be read: never write it
    bool lastWriteOk_ = true;
    std::map<std::string, Value> values_;
};

}  // namespace petal
