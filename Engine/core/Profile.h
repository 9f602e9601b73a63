#pragma once
#include "ProfileText.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace eng {

// The player's persistent key-value store: 32-bit integers and floats by
// case-sensitive string key. Absent keys read 0. Writes are visible at once
// and reach the disk when Save() runs (the engine calls it at the end of a
// frame in which something changed, and at pause and quit).
//
// Its text form is ProfileText.h; what a start does with a damaged file, ProfileLoad.h;
// the files it keeps beside the profile, and what it never does to a path it
// did not create, ProfileFiles.h. A path that cannot hold a
// profile (a folder, a device, a symbolic link, a profile another game holds)
// is refused: nothing is loaded or saved and Refusal() says why.
class ProfileFiles;

class Profile {
  public:
    using Value = ProfileValue;
    using EntryMap = ProfileEntries;

    static constexpr size_t kMaxKeyBytes = kMaxProfileKeyBytes;
    // A real profile is a few kilobytes; anything past this is not ours.
    static constexpr size_t kMaxFileBytes = 4u << 20;
    static constexpr int kKeptDamagedCopies = 5;

    Profile();
    // Loads the file if it exists, else the newest copy of it that can still be read.
    explicit Profile(std::string path);
    ~Profile();
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;

    // Why the path was refused, or empty.
    const std::string& Refusal() const;
    bool Refused() const { return !Refusal().empty(); }

    // A value stored as the other type reads as the same number when it is exactly one;
    // otherwise it reads as absent, and the first such read of a key is logged.
    int32_t GetInt(std::string_view key) const;
    float GetFloat(std::string_view key) const;
    void SetInt(std::string_view key, int32_t value);
    void SetFloat(std::string_view key, float value);

    // Why a key cannot be stored, or nullptr when it can.
    static const char* KeyProblem(std::string_view key);

    const EntryMap& Entries() const { return entries_; }
    bool Dirty() const { return dirty_; }
    // True while a file is at the path that could not be read or moved aside:
    // the store then lives in memory only and Save() refuses to replace it.
    bool InMemoryOnly() const { return inMemoryOnly_; }

    // Atomic: temporary file, flush to disk, the old file becomes the .bak,
    // rename over it. Returns false (and logs once) if the disk refused; the
    // values stay in memory.
    bool Save();
    bool SaveIfDirty() { return dirty_ ? Save() : true; }

    // Why the last save did not reach the disk, for telling the player; None once a save goes
    // through, and always for a store without a file (it has nowhere to go by design).
    enum class SaveTrouble { None, NoSpace, Other };
    SaveTrouble LastSaveTrouble() const { return saveTrouble_; }

    const std::string& Path() const { return path_; }
    // A store made without a path lives in memory only (a replay's profile, a demonstration's
    // copy): there is nothing to save it to, and nothing to save.
    bool HasFile() const { return files_ != nullptr; }

    // The text form (ProfileText.h).
    using ParseResult = ProfileParse;
    static ParseResult Parse(std::string_view text);
    static std::string Serialize(const EntryMap& entries);

  private:
    void Store(std::string_view key, Value value);
    bool Fail(const std::string& what, int errorNumber = 0);
    bool RetryUnreadableFile();
    void WarnOtherType(std::string_view key, const std::string& why) const;

    std::string path_;
    std::unique_ptr<ProfileFiles> files_;
    EntryMap entries_;
    bool dirty_ = false;
    bool inMemoryOnly_ = false;
    SaveTrouble saveTrouble_ = SaveTrouble::None;
    std::string lastSaveFailure_; // so a disk that keeps refusing is logged once, not every frame
    mutable std::set<std::string, std::less<>> otherTypeLogged_; // readers poll every frame
};

} // namespace eng
