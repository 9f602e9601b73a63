#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace eng {

// The profile's file and the files the store keeps beside it, all in one folder:
//   NAME            the profile
//   NAME.bak        the file the latest save replaced: the last good copy
//   NAME.damaged-N  copies that could not be loaded, set aside (the newest few kept)
//   NAME.lock       locked while a game runs on the profile, so that a second one cannot write over it
//   NAME.tmp-...    a save being written, named after its process (leftovers go at the next start)
// Each name is reached through a handle on the folder, never through a symbolic link: the
// game does not follow, rename, remove or write through anything it did not put there itself.
// The folder itself may be reached through links; that is the player's own layout.
class ProfileFiles {
  public:
    static constexpr size_t kMaxFileBytes = 4u << 20; // a real profile is a few kilobytes
    static constexpr int kKeptDamagedCopies = 5;
    static constexpr std::string_view kBackup = ".bak";
    static constexpr std::string_view kLock = ".lock";

    // Creates the folder if it is missing and takes the lock, unless the path is refused.
    explicit ProfileFiles(std::string path);
    ~ProfileFiles();
    ProfileFiles(const ProfileFiles&) = delete;
    ProfileFiles& operator=(const ProfileFiles&) = delete;

    // Why no profile can live at the path (a folder, a device, a link, another game holding
    // it), with nothing at the path changed; empty when one can.
    const std::string& Refusal() const { return refusal_; }
    bool Refused() const { return !refusal_.empty(); }
    // For what the load finds at the path after the first look.
    void Refuse(std::string why) { refusal_ = std::move(why); }
    const std::string& Path() const { return path_; }
    std::string PathOf(std::string_view suffix) const { return path_ + std::string(suffix); }

    struct Read {
        enum class Kind { Missing, Text, NotAFile, TooLarge, Unreadable };
        Kind kind = Kind::Missing;
        std::string text;
        std::string why; // what is there instead of a file, or why it could not be read
    };
    // Reads NAME + suffix when it is a regular file of profile size. Anything else (a link, a
    // pipe, a device, a folder, a huge file) is reported without being opened or read.
    Read ReadFile(std::string_view suffix) const;

    // Numbers N of the NAME.damaged-N entries, whatever they are, in increasing order.
    std::vector<uint64_t> DamagedCopies() const;
    static std::string DamagedSuffix(uint64_t number) { return ".damaged-" + std::to_string(number); }

    // Renames NAME + suffix to the next free NAME.damaged-N without replacing anything there,
    // then removes the oldest regular copies past the few kept.
    bool SetAside(std::string_view suffix, std::string& asidePath, std::string& error);

    // Removes the temporary files of saves that were killed before their rename.
    void RemoveLeftoverTemporaries();

    // The atomic save: a temporary file of this process, flushed to disk; the file it replaces
    // becomes NAME.bak; then the rename over NAME and the folder flushed. False with `error`
    // when nothing was replaced. `backupProblem` is set when the save went through but the
    // replaced file could not be kept as the last good copy. `errorNumber` is the system's
    // error code of the failure, or 0 when it has none.
    bool Replace(std::string_view text, std::string& error, std::string& backupProblem, int& errorNumber);

  private:
    int OpenFolder(bool create, std::string& error) const;
    // Takes the lock, or keeps the one held while it is still the file under the lock's name.
    bool Lock(int folder, std::string& error, bool& heldElsewhere);
    void CheckPath(int folder);

    std::string path_;
    std::string folder_;
    std::string name_;
    std::string refusal_;
    int lockFd_ = -1;
    dev_t lockDevice_ = 0;
    ino_t lockInode_ = 0;
};

} // namespace eng
