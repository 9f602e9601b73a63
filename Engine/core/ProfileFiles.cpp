/*
 * Keeps a profile file on disk: locks it against a second game, reads it under a size limit, moves
 * damaged versions aside and swaps in new text. The constructor splits the path into folder_ and
 * name_, checks what is there and tries for the lock; a refusal it stores in refusal_ makes
 * Replace fail at once. Reads, moves and saves open the folder anew and work on names relative to
 * that descriptor, while listings go by the folder's path. The lock's descriptor, device and inode
 * last from one save to the next, and Replace confirms them before it writes. Failures come back
 * as a message, often with errno still set for the caller.
 */
#include "ProfileFiles.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace eng {

namespace fs = std::filesystem;

namespace {

std::string ErrnoText(int error) {
    return std::error_code(error, std::generic_category()).message();
}

// The mode must come from a stat that does not follow links, or the first case could not match.
// ReadFile also passes a bare S_IFLNK when the open itself met a link.
const char* KindOfFile(mode_t mode) {
    if (S_ISLNK(mode)) return "a symbolic link, not a file";
    if (S_ISDIR(mode)) return "a folder, not a file";
    if (S_ISFIFO(mode)) return "a named pipe, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a file";
    if (S_ISSOCK(mode)) return "a socket, not a file";
    return "not a regular file";
}

// What a link at `name` leads to, for the message that refuses it.
std::string LinkTarget(int folder, const std::string& name) {
    char target[4096];
    // readlinkat adds no terminator, so the returned length bounds the string. A link that cannot
    // be read gives an empty string, and NotAFile then leaves the target out of its message.
    const ssize_t length = ::readlinkat(folder, name.c_str(), target, sizeof target - 1);
    return length > 0 ? std::string(target, static_cast<size_t>(length)) : std::string();
}

// What is at `name` when it is not a regular file, or empty.
std::string NotAFile(int folder, const std::string& name, const struct stat& st) {
    std::string what = KindOfFile(st.st_mode);
    if (S_ISLNK(st.st_mode)) {
        const std::string target = LinkTarget(folder, name);
        if (!target.empty()) what += " (it leads to " + target + ")";
    }
    return what;
}

// One write may take only part of the data, so the view shrinks by what went through: of 10000
// bytes with 4096 written, 5904 are left for the next round. On false, errno still holds the
// reason, which Replace picks up.
bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// Reads up to `limit` bytes. Returns 0 or the errno of the failure.
int ReadUpTo(int fd, size_t limit, std::string& out) {
    out.clear();
    char buffer[64 * 1024];
    while (out.size() < limit) {
        // The last chunk is cut to what the limit still allows. ReadFile asks for kMaxFileBytes +
        // 1, so 64 full chunks make 4194304 bytes and one more byte, if there is one, proves the
        // file too large.
        const size_t want = std::min(sizeof buffer, limit - out.size());
        const ssize_t got = ::read(fd, buffer, want);
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (got == 0) break;
        out.append(buffer, static_cast<size_t>(got));
    }
    return 0;
}

// rename() that never replaces what is at `to`: fails with EEXIST instead.
int RenameWithoutReplacing(int folder, const std::string& from, const std::string& to) {
#if defined(RENAME_NOREPLACE) && !defined(__EMSCRIPTEN__)
    // The kernel checks and renames in one step here, so nothing can slip in under the new name
    // between the two.
    if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // Some file systems cannot do it; the check below is the next best thing.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return -1;
#endif
    struct stat st {};
    if (::fstatat(folder, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        // Gives the fallback the same signal as renameat2, since SetAside takes EEXIST to mean
        // that it should try the next number.
        errno = EEXIST;
        return -1;
    }
    return ::renameat(folder, from.c_str(), folder, to.c_str());
}

// A link to a regular file does not count, and neither does a missing name. The callers ask this
// before they unlink something.
bool IsRegularFile(int folder, const std::string& name) {
    struct stat st {};
    return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

// Owns a folder descriptor for one scope, so that early returns close it too. It accepts the -1 of
// a failed open, which callers test through get().
class FolderHandle {
  public:
    explicit FolderHandle(int fd) : fd_(fd) {}
    ~FolderHandle() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

} // namespace

ProfileFiles::ProfileFiles(std::string path) : path_(std::move(path)) {
    const fs::path p(path_);
    // "saves/p.txt" gives the folder "saves" and the name "p.txt"; a bare "p.txt" gets the folder
    // ".". "saves/" has an empty filename and is refused below.
    name_ = p.filename().string();
    folder_ = p.has_parent_path() ? p.parent_path().string() : std::string(".");
    if (name_.empty() || name_ == "." || name_ == "..") {
        refusal_ = "cannot use " + path_ + " as the profile: it names a folder, not a file";
        return;
    }
    std::string error;
    FolderHandle folder(OpenFolder(true, error));
    // Without a folder there is nothing to lose yet; saves try again and say why they cannot.
    if (folder.get() < 0) return;
    // Comes before the lock so that no lock file is created beside a path that is refused anyway.
    CheckPath(folder.get());
    if (!refusal_.empty()) return;
    bool heldElsewhere = false;
    // Only heldElsewhere becomes a lasting refusal. A lock file that merely cannot be created, as
    // in a read-only folder, still lets the profile be read, and Replace tries the lock again.
    if (!Lock(folder.get(), error, heldElsewhere) && heldElsewhere) refusal_ = error;
}

ProfileFiles::~ProfileFiles() {
    // Closing the descriptor gives up the flock. The lock file itself stays in the folder for the
    // next start.
    if (lockFd_ >= 0) ::close(lockFd_);
}

// Returns a descriptor that the caller must close, or -1 with both error and errno set. Only the
// constructor and Replace ask for creation, so reading never makes a folder.
int ProfileFiles::OpenFolder(bool create, std::string& error) const {
    int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) return fd;
    int failure = errno;
    if (failure == ENOENT && create) {
        std::error_code ec;
        fs::create_directories(folder_, ec);
        // The error code decides, not the return value, which is also false when the folder exists
        // by now.
        if (ec) {
            error = "cannot create its folder (" + ec.message() + ")";
            errno = ec.value();
            return -1;
        }
        fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) return fd;
        failure = errno;
    }
    error = "cannot open its folder (" + ErrnoText(failure) + ")";
    // Building the message may have changed errno, and ReadFile and Replace still read it after
    // the return.
    errno = failure;
    return -1;
}

void ProfileFiles::CheckPath(int folder) {
    struct stat st {};
    // A missing name is fine, since the first save creates it. A name that cannot be examined
    // passes as well; ReadFile reports that case as Unreadable.
    if (::fstatat(folder, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISREG(st.st_mode)) return;
    refusal_ = "cannot use " + path_ + " as the profile: it is " + NotAFile(folder, name_, st) +
               "; it is left as it is";
}

// True means the save may go ahead, which includes file systems that offer no locks. heldElsewhere
// is also set when something other than a regular file has the lock's name, because that flag is
// what the constructor turns into a refusal.
bool ProfileFiles::Lock(int folder, std::string& error, bool& heldElsewhere) {
    heldElsewhere = false;
#ifdef __EMSCRIPTEN__
    // A page runs one game; the page itself keeps a second tab from playing on the same profile.
    (void)folder;
    (void)error;
    return true;
#else
    const std::string lockName = name_ + std::string(kLock);
    struct stat st {};
    const bool present = ::fstatat(folder, lockName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (lockFd_ >= 0) {
        // A flock belongs to the file, not to its name. If the lock file was deleted and made
        // again, a second game could lock the new one while this game holds the old, so device and
        // inode must both match.
        if (present && st.st_dev == lockDevice_ && st.st_ino == lockInode_) return true;
        // The lock file was removed or replaced under the game: lock the one there now.
        ::close(lockFd_);
        // If locking fails further down, the destructor must not close this old number again.
        lockFd_ = -1;
    }
    const std::string lockPath = PathOf(kLock);
    if (present && !S_ISREG(st.st_mode)) {
        heldElsewhere = true;
        error = "cannot lock the profile " + path_ + ": " + lockPath + " is " +
                NotAFile(folder, lockName, st) + "; it is left as it is";
        return false;
    }
    // An existing lock file is normal, hence no O_EXCL, and reading rights are enough for flock.
    // O_NOFOLLOW turns a link into ELOOP, O_NONBLOCK keeps a pipe from stalling the open, and
    // O_CLOEXEC keeps the lock out of programs started by exec.
    const int fd = ::openat(folder, lockName.c_str(),
                            O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int failure = errno;
        heldElsewhere = failure == ELOOP;
        error = heldElsewhere ? "cannot lock the profile " + path_ + ": " + lockPath +
                                    " is a symbolic link, not a file; it is left as it is"
                              : "cannot create the lock " + lockPath + " (" + ErrnoText(failure) + ")";
        return false;
    }
    // Looks again through the descriptor, because the name may have changed hands since the first
    // look. This also fills st with the identity of the file really opened, which is stored below.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        heldElsewhere = true;
        error = "cannot lock the profile " + path_ + ": " + lockPath + " is not a regular file";
        return false;
    }
    // LOCK_NB reports another holder at once as EWOULDBLOCK instead of waiting until that game
    // quits.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int failure = errno;
        if (failure == EINTR) continue;
        if (failure == EWOULDBLOCK) {
            ::close(fd);
            heldElsewhere = true;
            error = "the game is already running on the profile " + path_ + " (another game holds " +
                    lockPath + "); close that one first";
            return false;
        }
        // A file system without locks: the game runs as it did before it had them.
        break;
    }
    lockFd_ = fd;
    lockDevice_ = st.st_dev;
    lockInode_ = st.st_ino;
    return true;
#endif
}

ProfileFiles::Read ProfileFiles::ReadFile(std::string_view suffix) const {
    using Kind = Read::Kind;
    std::string error;
    FolderHandle folder(OpenFolder(false, error));
    if (folder.get() < 0) {
        // Without the folder there can be no profile, so the load may start fresh. Other failures,
        // such as a lack of permission, may hide a real profile and must not be taken for an
        // absent one.
        if (errno == ENOENT || errno == ENOTDIR) return {Kind::Missing, {}, {}};
        return {Kind::Unreadable, {}, error};
    }
    const std::string name = name_ + std::string(suffix);
    struct stat st {};
    if (::fstatat(folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        const int failure = errno;
        if (failure == ENOENT || failure == ENOTDIR) return {Kind::Missing, {}, {}};
        return {Kind::Unreadable, {}, ErrnoText(failure)};
    }
    if (!S_ISREG(st.st_mode)) return {Kind::NotAFile, {}, NotAFile(folder.get(), name, st)};
    // A first sieve that spares opening a huge file. The file may still grow before it is read, so
    // the number of bytes really read is tested again below.
    if (static_cast<uint64_t>(st.st_size) > kMaxFileBytes) return {Kind::TooLarge, {}, {}};
    // Not following links and not waiting, so that whatever is swapped in after the check can
    // neither lead elsewhere nor stall the game.
    const int fd =
        ::openat(folder.get(), name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int failure = errno;
        if (failure == ENOENT) return {Kind::Missing, {}, {}};
        if (failure == ELOOP) return {Kind::NotAFile, {}, KindOfFile(S_IFLNK)};
        return {Kind::Unreadable, {}, ErrnoText(failure)};
    }
    Read result{Kind::Text, {}, {}};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        result = {Kind::NotAFile, {}, KindOfFile(st.st_mode)};
    } else if (const int failure = ReadUpTo(fd, kMaxFileBytes + 1, result.text); failure != 0) {
        result = {Kind::Unreadable, {}, ErrnoText(failure)};
    } else if (result.text.size() > kMaxFileBytes) {
        result = {Kind::TooLarge, {}, {}};
    }
    ::close(fd);
    return result;
}

std::vector<uint64_t> ProfileFiles::DamagedCopies() const {
    std::vector<uint64_t> numbers;
    const std::string prefix = name_ + ".damaged-";
    std::error_code ec;
    // A listing error ends the loop, so an unreadable folder yields the numbers found so far, or
    // none.
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // At most 18 digits are accepted. Such a number always fits in 64 bits, and adding 1 to it
        // in SetAside cannot wrap round.
        if (name.size() <= prefix.size() || name.size() > prefix.size() + 18 || !name.starts_with(prefix))
            continue;
        uint64_t number = 0;
        const char* first = name.data() + prefix.size();
        const char* last = name.data() + name.size();
        const auto [ptr, parseError] = std::from_chars(first, last, number);
        // The digits must reach the end of the name: "p.damaged-12" gives 12, while
        // "p.damaged-12x" is skipped.
        if (parseError == std::errc() && ptr == last) numbers.push_back(number);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

bool ProfileFiles::SetAside(std::string_view suffix, std::string& asidePath, std::string& error) {
    FolderHandle folder(OpenFolder(false, error));
    if (folder.get() < 0) return false;
    std::vector<uint64_t> numbers = DamagedCopies();
    // Counts on from the highest number and leaves gaps alone: after 3 and 7 comes 8. Higher
    // numbers therefore mean newer copies, which the pruning below relies on.
    uint64_t next = numbers.empty() ? 1 : numbers.back() + 1;
    const std::string from = name_ + std::string(suffix);
    // Whatever appears under the chosen name meanwhile is not replaced: the next number is tried.
    for (int attempt = 0;; ++attempt, ++next) {
        if (RenameWithoutReplacing(folder.get(), from, name_ + DamagedSuffix(next)) == 0) break;
        // attempt runs from 0 to 16, so 17 names are tried before EEXIST counts as a failure. Any
        // other error ends the search at once.
        if (errno != EEXIST || attempt == 16) {
            error = ErrnoText(errno);
            return false;
        }
    }
    asidePath = PathOf(DamagedSuffix(next));
    numbers.push_back(next);
    std::sort(numbers.begin(), numbers.end());
    // Only the game's own copies go; anything else under such a name stays.
    for (size_t i = 0; i + kKeptDamagedCopies < numbers.size(); ++i) {
        // With copies 1 to 7 and five kept, i stops at 2, so 1 and 2 go. Adding on the left side
        // of the test avoids an unsigned subtraction that would wrap with fewer than five copies.
        const std::string old = name_ + DamagedSuffix(numbers[i]);
        if (IsRegularFile(folder.get(), old)) ::unlinkat(folder.get(), old.c_str(), 0);
    }
    return true;
}

void ProfileFiles::RemoveLeftoverTemporaries() {
#ifndef __EMSCRIPTEN__
    // Without the lock another game might be writing one of them right now.
    if (lockFd_ < 0) return;
#endif
    std::string error;
    FolderHandle folder(OpenFolder(false, error));
    if (folder.get() < 0) return;
    const std::string legacy = name_ + ".tmp";
    const std::string prefix = legacy + "-";
    // Names are collected first and removed afterwards, so the folder does not change while it is
    // being listed.
    std::vector<std::string> leftovers;
    std::error_code ec;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The hyphen in the prefix matters: "p.tmp" and "p.tmp-321-4" match, but "p.tmpl" does
        // not.
        if (name == legacy || name.starts_with(prefix)) leftovers.push_back(name);
    }
    for (const std::string& name : leftovers)
        if (IsRegularFile(folder.get(), name)) ::unlinkat(folder.get(), name.c_str(), 0);
}

bool ProfileFiles::Replace(std::string_view text, std::string& error, std::string& backupProblem,
                           int& errorNumber) {
    backupProblem.clear();
    errorNumber = 0;
    if (!refusal_.empty()) {
        error = refusal_;
        return false;
    }
    FolderHandle folder(OpenFolder(true, error));
    if (folder.get() < 0) {
        errorNumber = errno;
        return false;
    }
    bool heldElsewhere = false;
    // errorNumber stays 0 when the lock fails, so Profile::Fail files it under Other and not under
    // a full disk.
    if (!Lock(folder.get(), error, heldElsewhere)) return false;

    struct stat st {};
    const bool current = ::fstatat(folder.get(), name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (current && !S_ISREG(st.st_mode)) {
        error = path_ + " is now " + NotAFile(folder.get(), name_, st) + "; it is left as it is";
        return false;
    }

    // Named after the process and the save, so that no two saves ever share one.
    static std::atomic<uint64_t> saves{0};
    // The first save of process 321 writes "p.tmp-321-1". It lies in the profile's own folder
    // because a rename cannot cross file systems.
    const std::string temporary =
        name_ + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(saves.fetch_add(1) + 1);
    const int fd =
        ::openat(folder.get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        errorNumber = errno;
        error = "cannot create " + folder_ + "/" + temporary + " (" + ErrnoText(errorNumber) + ")";
        return false;
    }
    int failure = 0;
    // The data must be on disk before the rename, or a power cut could leave the new name pointing
    // at incomplete contents.
    if (!WriteAll(fd, text) || ::fsync(fd) != 0) failure = errno;
    // Runs even after a failed write, so the descriptor is not leaked. A close can report a
    // delayed write error, but the first failure is the one kept.
    if (::close(fd) != 0 && failure == 0) failure = errno;
    if (failure != 0) {
        ::unlinkat(folder.get(), temporary.c_str(), 0);
        errorNumber = failure;
        error = "write failed (" + ErrnoText(failure) + ")";
        return false;
    }

    // The file this save replaces becomes the last good copy. A save killed right here leaves
    // no file at the path; the load then starts from that copy.
    if (current) {
        const std::string backup = name_ + std::string(kBackup);
        struct stat old {};
        // Something foreign under the backup name keeps the old profile from being moved, and the
        // final rename then replaces it directly. ENOENT from the move means the old file vanished
        // meanwhile, which leaves nothing to keep.
        if (::fstatat(folder.get(), backup.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(old.st_mode))
            backupProblem =
                PathOf(kBackup) + " is " + NotAFile(folder.get(), backup, old) + ", left as it is";
        else if (::renameat(folder.get(), name_.c_str(), folder.get(), backup.c_str()) != 0 &&
                 errno != ENOENT)
            backupProblem = PathOf(kBackup) + ": " + ErrnoText(errno);
    }
    if (::renameat(folder.get(), temporary.c_str(), folder.get(), name_.c_str()) != 0) {
        failure = errno;
        ::unlinkat(folder.get(), temporary.c_str(), 0);
        errorNumber = failure;
        error = "rename failed (" + ErrnoText(failure) + ")";
        return false;
    }
    // Makes the renames themselves survive a power cut.
    if (::fsync(folder.get()) != 0 && errno != EINVAL && errno != ENOTSUP) {
        // A folder that cannot be synced at all gives EINVAL or ENOTSUP and is accepted. After a
        // real error the renames may not be on disk yet, so the save counts as failed and
        // Profile::Save leaves dirty_ as it was.
        errorNumber = errno;
        error = "folder sync failed (" + ErrnoText(errorNumber) + ")";
        return false;
    }
    return true;
}

} // namespace eng
