#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace eng {

// The player's persistent key-value store: 32-bit integers and floats by
// case-sensitive string key. Absent keys read 0. Writes are visible at once
// and reach the disk when Save() runs (the engine calls it at the end of a
// frame in which something changed, and at pause and quit).
class Profile {
  public:
    using Value = std::variant<int32_t, float>;

    Profile() = default;
    explicit Profile(std::string path); // loads the file if it exists

    int32_t GetInt(std::string_view key) const;
    float GetFloat(std::string_view key) const;
    void SetInt(std::string_view key, int32_t value);
    void SetFloat(std::string_view key, float value);

    const std::map<std::string, Value, std::less<>>& Entries() const { return entries_; }
    bool Dirty() const { return dirty_; }

    // Atomic: temporary file, flush to disk, rename over the old one.
    // Returns false (and logs once) if the disk refused; the values stay in memory.
    bool Save();
    bool SaveIfDirty() { return dirty_ ? Save() : true; }

    const std::string& Path() const { return path_; }

    // Parses the text form. Never throws; `damaged` tells whether anything was skipped.
    struct ParseResult {
        std::map<std::string, Value, std::less<>> entries;
        bool damaged = false;
        std::string problem; // first problem found, for the log line
    };
    static ParseResult Parse(std::string_view text);
    static std::string Serialize(const std::map<std::string, Value, std::less<>>& entries);

  private:
    void Load();
    void Store(std::string_view key, Value value);

    std::string path_;
    std::map<std::string, Value, std::less<>> entries_;
    bool dirty_ = false;
    std::string lastSaveFailure_; // so a disk that keeps refusing is logged once, not every frame
};

} // namespace eng
